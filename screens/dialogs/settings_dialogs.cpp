/*
 * Builds the dialogs for history limit, language, hot key and primary colour, and the coroutines
 * that show them on the OverlayHost of a context. The history limit and hot-key dialogs only hand
 * back a value through the closing QVariant, whereas the language and colour dialogs write through
 * SettingsControls while they are open. Where the result of OK depends on the content at the
 * click, the button's connection to the frame is cut and replaced by one that reads the content.
 * All four frames go through closeWhenWindowHides, so hiding the window counts as a dismissal.
 */
#include "screens/dialogs/settings_dialogs.h"

#include "i18n/language_settings.h"
#include "i18n/save_file_dialog.h"
#include "i18n/translation_export.h"
#include "screens/common/notice.h"
#include "screens/common/overlay_host.h"
#include "screens/common/page_frames.h"
#include "screens/common/screen_theme.h"
#include "screens/common/toggle_icon_button.h"
#include "screens/dialogs/color_wheel.h"
#include "screens/dialogs/hotkey_recorder_box.h"
#include "screens/dialogs/row_buttons.h"
#include "screens/settings/settings_controls.h"
#include "screens/settings/settings_values.h"
#include "settings/settings_notifier.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quorvane {
namespace {

// Closes the dialog, as a dismissal, when the window holding it hides: a
// dialog never stays open behind a hidden panel.
class CloseOnWindowHide : public QObject {
 public:
  explicit CloseOnWindowHide(DialogFrame* frame) : QObject(frame), frame_(frame) {}
  // Runs at each Show of the frame, so it has to bear repeating: the filter comes off the former
  // window first, or that window's hiding could still close a frame that has moved elsewhere.
  void watch() {
    if (window_) window_->removeEventFilter(this);
    window_ = frame_->window();
    // A frame without a parent is its own window and is not watched.
    if (window_ && window_ != frame_) window_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A frame that was hidden before its window is left alone, so it is not closed a second time.
    if (watched == window_ && event->type() == QEvent::Hide && frame_ && frame_->isVisible()) {
      closeDialog(frame_, {});
    }
    return false;
  }

 private:
  QPointer<DialogFrame> frame_;
  QPointer<QWidget> window_;
};

// Starts watching once the frame sits in its window.
class WatchWhenShown : public QObject {
 public:
  WatchWhenShown(DialogFrame* frame, CloseOnWindowHide* closer) : QObject(frame), closer_(closer) {
    frame->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Before this moment window() would give the frame itself, as it is built without a parent.
    if (event->type() == QEvent::Show) closer_->watch();
    return false;
  }

 private:
  CloseOnWindowHide* closer_;
};

// Both objects are children of the frame and are deleted with it, so nobody has to keep them.
void closeWhenWindowHides(DialogFrame* frame) { new WatchWhenShown(frame, new CloseOnWindowHide(frame)); }

QWidget* column(QWidget* parent = nullptr) {
  auto* widget = new QWidget(parent);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  return widget;
}

// A check box that shows a setting and asks for its change: a click never
// flips it by itself.
class SettingCheckBox : public RowCheckBox {
 public:
  using RowCheckBox::RowCheckBox;

 protected:
  // A click calls this to flip the box. With an empty body, clicked is still emitted, but the mark
  // changes only through setChecked, that is, when the setting itself has changed.
  void nextCheckState() override {}
};

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

class ScreenNotices : public NoticeSink {
 public:
  explicit ScreenNotices(QWidget* context) : context_(context) {}
  void showNotice(const QString& text) override {
    // The qualified name is needed: inside the class, showNotice alone would find this member. The
    // QPointer check covers a window that went away while an export was still running.
    if (context_) quorvane::showNotice(context_, text);
  }

 private:
  QPointer<QWidget> context_;
};

}  // namespace

// --- History limit -------------------------------------------------------

DialogFrame* makeHistoryLimitDialog(const QString& title, const QString& value, const QString& hint) {
  auto* content = column();
  auto* field = new QLineEdit(value);
  field->setObjectName(QStringLiteral("historyLimitField"));
  // Lets digits through and also an empty field, so Enter works there too. The size of the number
  // is not checked here.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
  field->setPlaceholderText(hint);
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  field->setClearButtonEnabled(true);
  // Room around the digits, as the other fields of the screens have.
  const int pad = field->fontMetrics().height() / 2;
  // With a font height of 16, pad is 8: margins of 8 at the sides and 4 above and below, and a
  // minimum height of 40.
  field->setTextMargins(pad, pad / 2, pad, pad / 2);
  field->setMinimumHeight(field->fontMetrics().height() * 2 + pad);
  content->layout()->addWidget(field);
  auto* frame = new DialogFrame(title, content);
  const auto texts = currentAppTexts();
  frame->addAction(texts->common().cancel(), QVariant());
  QAbstractButton* ok = frame->addAction(texts->common().ok(), QVariant(), true);
  ok->disconnect(frame);
  // Even an empty field gives a valid QVariant, so askHistoryLimit returns an empty string for it
  // and keeps "none" for Cancel and a dismissal.
  const auto submit = [frame, field] { closeDialog(frame, QString(field->text())); };
  QObject::connect(ok, &QAbstractButton::clicked, frame, submit);
  QObject::connect(field, &QLineEdit::returnPressed, frame, submit);
  // Queued because the field is not in a shown window yet, where it could take the focus. With the
  // field as context, the call is dropped if the field is deleted first.
  QMetaObject::invokeMethod(
      field,
      [field] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
      },
      Qt::QueuedConnection);
  closeWhenWindowHides(frame);
  return frame;
}

QCoro::Task<std::optional<QString>> askHistoryLimit(QWidget* context, QString title, QString value, QString hint) {
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) co_return std::nullopt;
  QCoro::Task<QVariant> showing = host->showDialog(makeHistoryLimitDialog(title, value, hint));
  const QVariant result = co_await showing;
  if (!result.isValid()) co_return std::nullopt;
  co_return result.toString();
}

// --- Language ------------------------------------------------------------

namespace {

// The frame comes as a QPointer because the dialog can be dismissed and deleted while the setting
// is being stored. The choice is stored all the same; only the closing is skipped.
QCoro::Task<void> chooseLanguage(QPointer<DialogFrame> frame, SettingsControls& controls,
                                 std::optional<AppLocale> choice) {
  QCoro::Task<void> setting = controls.setLocale(choice);
  co_await setting;
  if (frame && frame->isVisible()) closeDialog(frame, true);
}

}  // namespace

DialogFrame* makeLanguageDialog(SettingsControls& controls, std::optional<AppLocale> stored,
                                std::shared_ptr<SaveFileDialog> saveDialog) {
  const auto texts = currentAppTexts();
  auto* content = column();
  content->layout()->setSpacing(0);
  auto* group = new QButtonGroup(content);
  const auto addRadio = [&](const QString& label, int id, bool checked) {
    auto* radio = new RowRadioButton(label);
    radio->setChecked(checked);
    group->addButton(radio, id);
    content->layout()->addWidget(radio);
  };
  // QButtonGroup takes an id of -1 as a request to assign one itself, and it assigns negative ids
  // from -2 down. The system entry is therefore recognised by an id below 0, not by -1.
  addRadio(texts->settings().system(), -1, !stored);
  const QList<AppLocale>& locales = allAppLocales();
  for (int i = 0; i < locales.size(); ++i) {
    const QString name = languageSelfName(locales[i]);
    // The id is the index into allAppLocales(), which selection() uses to look the locale up
    // again.
    addRadio(name.isEmpty() ? texts->settings().system() : name, i, stored == locales[i]);
  }
  auto* frame = new DialogFrame(texts->settings().language(), content);
  frame->addAction(texts->common().cancel(), QVariant());

  const auto selection = [group]() -> std::optional<AppLocale> {
    const int id = group->checkedId();
    if (id < 0) return std::nullopt;
    return allAppLocales()[id];
  };
  QPointer<DialogFrame> guard(frame);
  // Choosing the entry already chosen still stores it and closes the dialog.
  QObject::connect(group, &QButtonGroup::idClicked, frame, [guard, &controls, selection](int) {
    QCoro::connect(chooseLanguage(guard, controls, selection()), guard.data(), [] {});
  });

  auto* exportButton = new IconButton(IconGlyph::Translate, 20, 6);
  exportButton->setToolTip(texts->languageDialog().editTranslation());
  exportButton->setAccessibleName(texts->languageDialog().editTranslation());
  if (!saveDialog) saveDialog = std::make_shared<QtSaveFileDialog>();
  QObject::connect(exportButton, &QAbstractButton::clicked, frame, [frame, selection, saveDialog] {
    // The window is looked up at the click, when the dialog sits in its host. Notices are tied to
    // it and not to the frame, so they do not depend on the dialog still being open.
    auto notices = std::make_shared<ScreenNotices>(frame->window());
    QCoro::connect(exportTranslation(selection(), saveDialog, notices, currentAppTexts()), frame, [] {});
  });
  frame->setTitleAccessory(exportButton);
  closeWhenWindowHides(frame);
  return frame;
}

QCoro::Task<void> showLanguageDialog(QWidget* context, SettingsControls& controls, std::optional<AppLocale> stored,
                                     std::shared_ptr<SaveFileDialog> saveDialog) {
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) co_return;
  DialogFrame* frame = makeLanguageDialog(controls, stored, saveDialog);
  QCoro::Task<QVariant> showing = host->showDialog(frame);
  // The result is not needed, because a choice has already been stored by the time it closes the
  // dialog.
  co_await showing;
}

// --- Hot-key recorder ----------------------------------------------------

DialogFrame* makeHotkeyRecorderDialog(const QString& title, HotkeyAction action, const std::array<HotKey, 3>& current) {
  const auto texts = currentAppTexts();
  auto* content = column();
  auto* layout = static_cast<QVBoxLayout*>(content->layout());
  layout->setSpacing(0);
  layout->addSpacing(8);
  auto* box = new HotkeyRecorderBox(action, current);
  layout->addWidget(box, 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  auto* hint = new QLabel(texts->hotkeys().pressKeySequence());
  hint->setWordWrap(true);
  hint->setAlignment(Qt::AlignCenter);
  const TextStyle small = smallTextStyleOf(content);
  hint->setFont(small.font);
  setTextColor(hint, mutedTextColorOf(themeColorsOf(content)));
  layout->addWidget(hint);
  auto* problem = new QLabel;
  problem->setObjectName(QStringLiteral("recorderProblem"));
  problem->setWordWrap(true);
  problem->setAlignment(Qt::AlignCenter);
  problem->setFont(small.font);
  setTextColor(problem, themeColorsOf(content).error);
  layout->addSpacing(4);
  layout->addWidget(problem);

  auto* frame = new DialogFrame(title, content);
  frame->addAction(texts->common().cancel(), QVariant());
  QAbstractButton* ok = frame->addAction(texts->common().ok(), QVariant(), true);
  // Cuts the connection that would close with the empty QVariant given above, which askHotkey
  // reads as a dismissal.
  ok->disconnect(frame);
  QObject::connect(ok, &QAbstractButton::clicked, frame, [frame, box] {
    // Asked again at the click, so that only a combination that is accepted and free leaves the
    // dialog.
    if (auto hotKey = box->usableHotKey()) {
      QVariantList modifiers;
      // The hot key travels as plain integers in a map. askHotkey casts them back, so the two key
      // names and the modifier values have to agree in both places.
      for (HotKeyModifier m : hotKey->modifiers) modifiers.append(static_cast<int>(m));
      closeDialog(frame, QVariantMap{{QStringLiteral("usageCode"), hotKey->usageCode},
                                     {QStringLiteral("modifiers"), modifiers}});
    }
  });
  const auto update = [frame, ok, box, problem] {
    ok->setEnabled(box->usableHotKey().has_value());
    problem->setText(box->problemText());
    // Without a problem the label is hidden, so it takes up no line; the frame then has to work
    // out its size anew.
    problem->setVisible(!problem->text().isEmpty());
    frame->updateGeometry();
  };
  QObject::connect(box, &HotkeyRecorderBox::changed, frame, update);
  // The box holds the keyboard and accepts Escape itself, so this signal is how a bare Escape gets
  // to close the dialog.
  QObject::connect(box, &HotkeyRecorderBox::cancelRequested, frame, [frame] { closeDialog(frame, {}); });
  // The box sent its first changed before anything was connected, so the opening state is read
  // here.
  update();
  closeWhenWindowHides(frame);
  return frame;
}

QCoro::Task<std::optional<HotKey>> askHotkey(QWidget* context, QString title, HotkeyAction action,
                                             std::array<HotKey, 3> current) {
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) co_return std::nullopt;
  QCoro::Task<QVariant> showing = host->showDialog(makeHotkeyRecorderDialog(title, action, current));
  const QVariant result = co_await showing;
  if (!result.isValid()) co_return std::nullopt;
  const QVariantMap map = result.toMap();
  HotKey hotKey;
  hotKey.usageCode = map.value(QStringLiteral("usageCode")).toLongLong();
  for (const QVariant& m : map.value(QStringLiteral("modifiers")).toList()) {
    hotKey.modifiers.append(static_cast<HotKeyModifier>(m.toInt()));
  }
  // A usage code of 0 names no key, and a map without the entry gives 0 as well; both count as no
  // answer.
  if (hotKey.usageCode == 0) co_return std::nullopt;
  co_return hotKey;
}

// --- Primary colour ------------------------------------------------------

namespace {

// Applies colours while the dialog is open. Wheel changes pass through writer_ to the settings,
// and stateChanged brings the stored result back to the check box. Either accept or restore
// settles the outcome: the first call sets finished_, and later calls do nothing.
class PrimaryColorContent : public QWidget {
 public:
  PrimaryColorContent(SettingsControls& controls, SettingsNotifier& settings, std::optional<QColor> accent,
                      Clock& clock)
      : controls_(controls),
        settings_(settings),
        initial_(settings.state().primaryColor),
        wheel_(new ColorWheel),
        dynamic_(new SettingCheckBox),
        writer_(clock, [this](const QColor& c) { send(c.rgba()); }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    wheel_->setObjectName(QStringLiteral("colorWheel"));
    wheel_->setColor(effectivePrimaryColor(initial_, accent));
    wheel_->setAccessibleName(currentAppTexts()->settings().primaryColor());
    layout->addWidget(wheel_);
    dynamic_->setText(currentAppTexts()->primaryColorDialog().title());
    dynamic_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(dynamic_, 0, Qt::AlignHCenter);
    showState(settings.state());
    // Connected after the wheel has its opening colour, so that colour is not taken for a choice
    // of the user and written.
    connect(wheel_, &ColorWheel::colorChanged, this, [this](const QColor& c) { writer_.submit(c); });
    connect(dynamic_, &QAbstractButton::clicked, this, [this] { toggleDynamic(); });
    connect(&settings_, &SettingsNotifier::stateChanged, this, [this](const SettingsState& s) { showState(s); });
  }

  ColorWheel* wheel() const { return wheel_; }
  QCheckBox* dynamicButton() const { return dynamic_; }

  // OK: what is set now stays.
  void accept() {
    if (finished_) return;
    // Set before the dialog closes, so the restore() that its hiding brings finds the matter
    // settled.
    finished_ = true;
    writer_.flush();
  }
  // Anything else: the colour stored at opening comes back, none included.
  void restore() {
    if (finished_) return;
    finished_ = true;
    // A wheel colour still waiting has to go first, or it could be written after the restored one.
    writer_.cancel();
    send(initial_);
  }

 protected:
  // This makes undoing the default: the OK handler has to call accept() before it closes the
  // frame, or the hide would bring the old colour back.
  void hideEvent(QHideEvent* event) override {
    // However the dialog goes (Cancel, Escape, a click beside it, the panel
    // hiding), only OK keeps the changes.
    restore();
    QWidget::hideEvent(event);
  }

 private:
  void toggleDynamic() {
    // A waiting wheel colour would otherwise overwrite the choice made here.
    writer_.cancel();
    // The stored state decides, not the box, which a click leaves as it is. With a colour stored,
    // the colour is cleared; with none, the default colour is stored and the wheel moves to it.
    if (settings_.state().primaryColor) {
      send(std::nullopt);
    } else {
      wheel_->setColor(QColor::fromRgba(kDefaultPrimaryColor));
      send(kDefaultPrimaryColor);
    }
  }
  void send(std::optional<quint32> argb) {
    // The context is settings_ and not this widget, because restore() sends from hideEvent, when
    // the widget may be about to be deleted.
    QCoro::connect(controls_.setPrimaryColor(argb), &settings_, [] {});
  }
  // Checked means that no colour of the user's own is stored.
  void showState(const SettingsState& state) { dynamic_->setChecked(!state.primaryColor.has_value()); }

  SettingsControls& controls_;
  SettingsNotifier& settings_;
  // Read once at opening, before any write from here. Empty means that no colour was stored, and
  // it is sent back as such.
  std::optional<quint32> initial_;
  ColorWheel* wheel_;
  QCheckBox* dynamic_;
  CoalescedWriter writer_;
  bool finished_ = false;
};

}  // namespace

DialogFrame* makePrimaryColorDialog(SettingsControls& controls, SettingsNotifier& settings,
                                    std::optional<QColor> accentColor, Clock& clock) {
  const auto texts = currentAppTexts();
  auto* content = new PrimaryColorContent(controls, settings, accentColor, clock);
  content->setObjectName(QStringLiteral("primaryColorContent"));
  auto* frame = new DialogFrame(texts->settings().primaryColor(), content);
  frame->addAction(texts->common().cancel(), QVariant());
  QAbstractButton* ok = frame->addAction(texts->common().ok(), true, true);
  ok->disconnect(frame);
  // The order matters: closing hides the content, and a hide before accept() would restore the old
  // colour.
  QObject::connect(ok, &QAbstractButton::clicked, frame, [frame, content] {
    content->accept();
    closeDialog(frame, true);
  });
  closeWhenWindowHides(frame);
  return frame;
}

QCoro::Task<bool> showPrimaryColorDialog(QWidget* context, SettingsControls& controls, SettingsNotifier& settings,
                                         std::optional<QColor> accentColor, Clock& clock) {
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) co_return false;
  QCoro::Task<QVariant> showing = host->showDialog(makePrimaryColorDialog(controls, settings, accentColor, clock));
  const QVariant result = co_await showing;
  // True for OK alone. The colour has been written or put back by then, so the caller has nothing
  // to apply.
  co_return result.isValid() && result.toBool();
}

}  // namespace quorvane
