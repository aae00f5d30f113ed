/*
 * Builds the settings page and keeps it in step with the settings state. build() creates the rows
 * in the current language and ends in apply(), which writes the state into them; a language change
 * runs both again, a state change apply() alone. A click goes the other way: the row's action
 * hands a request to send(), no row is touched, and the new value comes back through stateChanged.
 * Rows are looked up by name, so the names used in build() and apply() must match.
 */
#include "screens/settings/settings_page.h"

#include "i18n/language_settings.h"
#include "screens/about/about_page.h"
#include "screens/about/maker_info.h"
#include "screens/common/app_logo.h"
#include "screens/common/page_frames.h"
#include "screens/common/screen_theme.h"
#include "screens/common/window_metrics.h"
#include "screens/dialogs/settings_dialogs.h"
#include "screens/settings/key_caps.h"
#include "screens/settings/links.h"
#include "screens/settings/setting_rows.h"
#include "screens/settings/settings_controls.h"
#include "screens/settings/settings_values.h"
#include "settings/settings_notifier.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {
namespace {

// The paragraph under the encryption switch: the warning, then the link to
// the encryption page, underlined, in the muted colour of the theme in force.
class EncryptionNote : public QLabel {
 public:
  explicit EncryptionNote(QWidget* parent = nullptr) : QLabel(parent) {
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // QLabel emits linkActivated only while this is false; with true it would open the link itself
    // and openLink() would not be called.
    setOpenExternalLinks(false);
    setContentsMargins(16, 4, 16, 0);
    connect(this, &QLabel::linkActivated, this, [this](const QString& url) { openLink(this, QUrl(url)); });
    refresh();
  }

 protected:
  void changeEvent(QEvent* event) override {
    // setPalette() in refresh() sends a PaletteChange straight back to this label. The flag stops
    // that event from starting another refresh, which would otherwise recurse.
    if (event->type() == QEvent::PaletteChange && !refreshing_) refresh();
    QLabel::changeEvent(event);
  }

 private:
  // Reads the theme colour and the texts afresh. The palette colours only the plain text; a link
  // in rich text has its own colour, so the muted colour is also written into the link's style,
  // and the text has to be rebuilt with each theme change.
  void refresh() {
    refreshing_ = true;
    const auto texts = currentAppTexts();
    const QColor muted = mutedTextColorOf(themeColorsOf(this));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, muted);
    setPalette(p);
    // The form #AARRGGBB keeps the alpha of a translucent muted colour.
    const QString colour = muted.name(QColor::HexArgb);
    // One arg() call with four arguments fills all places in a single pass, so a percent sign in
    // the encoded address or in a translation is not taken for a placeholder. Each text is escaped
    // because the label reads it as HTML.
    setText(QStringLiteral("%1 <a href=\"%2\" style=\"color:%3; text-decoration:underline\">%4</a>")
                .arg(texts->settings().encryptionChangeWarning().toHtmlEscaped(),
                     encryptionPageUrl().toString(QUrl::FullyEncoded).toHtmlEscaped(), colour,
                     texts->settings().learnMoreEncryption().toHtmlEscaped()));
    setToolTip(encryptionPageUrl().toDisplayString());
    refreshing_ = false;
  }
  bool refreshing_ = false;
};

QString themeModeText(ThemeMode mode) {
  const auto texts = currentAppTexts();
  switch (mode) {
    case ThemeMode::Light: return texts->settings().themeMode().light();
    case ThemeMode::System: return texts->settings().themeMode().system();
    case ThemeMode::Dark: return texts->settings().themeMode().dark();
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

QString colorChoiceText(ColorChoice choice) {
  const auto texts = currentAppTexts();
  switch (choice) {
    case ColorChoice::Dynamic: return texts->settings().colorChoice().dynamic();
    case ColorChoice::Default: return texts->settings().colorChoice().default_();
    case ColorChoice::Custom: return texts->settings().colorChoice().custom();
  }
  return {};
}

}  // namespace

// services_ must carry non-null settings and controls, since both are dereferenced without a test.
// The callbacks back, push and clearHistory, the clock and the version may be absent and are
// tested where they are used.
SettingsPage::SettingsPage(SettingsPageServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("settingsPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  frame_ = new SettingsPageFrame(currentAppTexts()->settings().title());
  layout->addWidget(frame_);
  connect(frame_, &SettingsPageFrame::backRequested, this, [this] {
    if (services_.back) services_.back();
  });
  // Runs before stateChanged is connected, because apply() needs the rows, toggles and key caps
  // that build() creates.
  build();
  connect(services_.settings, &SettingsNotifier::stateChanged, this, [this](const SettingsState& s) { apply(s); });
  // A new language: every text is read again from its table.
  connect(&languageSettings(), &LanguageSettings::languageChanged, this, [this] { build(); });
}

SettingsPage::~SettingsPage() = default;

// Takes a request that is already under way and lets it finish on its own. The callback is empty
// because the outcome shows through the settings state, not through the task's result.
void SettingsPage::send(QCoro::Task<void> request) {
  QCoro::connect(std::move(request), this, [] {});
}

// Puts the row in its card and registers it under its name, which apply() uses to find it. A name
// must be unique: a second row with the same one would replace the first in rows_ yet add another
// entry to rowOrder_.
void SettingsPage::addRow(SettingsSection* section, const QString& name, SettingRow* row) {
  row->setObjectName(name);
  section->addRow(row);
  rows_.insert(name, row);
  rowOrder_.append(name);
}

void SettingsPage::build() {
  const auto texts = currentAppTexts();
  const auto& s = texts->settings();
  frame_->setTitle(s.title());
  // Deletion waits for the event loop, since a language change can arrive while a handler of a row
  // in the old body is still running. The containers are cleared at once, so no lookup reaches an
  // old row.
  if (body_) body_->deleteLater();
  rows_.clear();
  rowOrder_.clear();
  sections_.clear();
  keyCaps_.clear();
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  // The bottom margin is at least 15: an inset of 0 gives 15, an inset of 34 gives 34.
  column->setContentsMargins(0, 15, 0, std::max(systemInsetsOf(this).bottom(), 15));
  column->setSpacing(0);
  const auto section = [&](const QString& heading) {
    auto* card = new SettingsSection(heading);
    column->addWidget(card);
    sections_.append(card);
    return card;
  };

  // Appearance.
  SettingsSection* appearance = section(s.sections().appearance());
  auto* language = new SettingRow(IconGlyph::Language, s.language());
  language->setAction([this] {
    // Read at the click, not when the row is built, so the dialog starts from the language stored
    // at that moment.
    const std::optional<AppLocale> stored = appLocaleForStoredTag(services_.settings->state().locale);
    send(showLanguageDialog(this, *services_.controls, stored));
  });
  addRow(appearance, QStringLiteral("language"), language);

  auto* theme = new SettingRow(IconGlyph::Palette, s.theme());
  // A segment's index is used as an index into themeModeOrder(), here for a press and in apply()
  // for the selection, so the segments must stay in that order.
  themeSegments_ = new SegmentedToggle({{IconGlyph::ThemeLight, {}, s.themeMode().light()},
                                        {IconGlyph::ThemeSystem, {}, s.themeMode().system()},
                                        {IconGlyph::ThemeDark, {}, s.themeMode().dark()}});
  connect(themeSegments_, &SegmentedToggle::segmentPressed, this,
          [this](int i) { send(services_.controls->setThemeMode(themeModeOrder()[i])); });
  theme->setTrailing(themeSegments_);
  // A click on the row outside the segments moves on to the mode after the stored one.
  theme->setAction(
      [this] { send(services_.controls->setThemeMode(nextThemeMode(services_.settings->state().themeMode))); });
  addRow(appearance, QStringLiteral("theme"), theme);

  auto* primary = new SettingRow(IconGlyph::Palette, s.primaryColor());
  // apply() casts this row's trailing widget to ColorSwatch without a check, so the two places
  // must change together.
  primary->setTrailing(new ColorSwatch);
  primary->setAction([this] {
    Clock& clock = services_.clock ? *services_.clock : systemClock();
    // The coroutine's lambda captures nothing and gets all it needs as parameters: the lambda
    // object is gone once this statement ends, while parameters live in the coroutine's own frame.
    // The page is a QPointer because it may be deleted while the dialog is open. The clock is a
    // reference and must outlive the dialog.
    send([](QPointer<SettingsPage> page, SettingsPageServices services, Clock& clock) -> QCoro::Task<void> {
      QCoro::Task<bool> showing =
          showPrimaryColorDialog(page, *services.controls, *services.settings, services.accentColor, clock);
      co_await showing;
    }(this, services_, clock));
  });
  addRow(appearance, QStringLiteral("primaryColor"), primary);

  // Application window.
  SettingsSection* window = section(s.sections().window());
  auto* position = new SettingRow(IconGlyph::SideRight, s.position());
  // Index 0 is left and 1 is right, as the press handler and apply() both assume.
  sideSegments_ = new SegmentedToggle({{IconGlyph::ArrowLeft, s.side().left(), s.side().left()},
                                       {IconGlyph::ArrowRight, s.side().right(), s.side().right()}},
                                      /*physicalOrder=*/true);
  connect(sideSegments_, &SegmentedToggle::segmentPressed, this,
          [this](int i) { send(services_.controls->setWindowOnRight(i == 1)); });
  position->setTrailing(sideSegments_);
  position->setAction(
      [this] { send(services_.controls->setWindowOnRight(!services_.settings->state().windowOnRight)); });
  addRow(window, QStringLiteral("position"), position);
  // Switch rows are created without a value or callback; apply() gives them both at the end of
  // build().
  addRow(window, QStringLiteral("animateSlide"), new SettingSwitchRow(IconGlyph::Animation, s.animateSlide()));
  addRow(window, QStringLiteral("showOnMouseToEdge"),
         new SettingSwitchRow(IconGlyph::MouseEdge, s.showOnMouseToEdge()));

  // Clipboard.
  SettingsSection* clipboard = section(s.sections().clipboard());
  addRow(clipboard, QStringLiteral("showNotifications"),
         new SettingSwitchRow(IconGlyph::Notifications, s.showNotifications()));
  addRow(clipboard, QStringLiteral("notificationSound"), new SettingSwitchRow(IconGlyph::Sound, s.notificationSound()));
  addRow(clipboard, QStringLiteral("keepPlainTextOnly"),
         new SettingSwitchRow(IconGlyph::PlainText, s.keepPlainTextOnly()));
  addRow(clipboard, QStringLiteral("ignoreImages"), new SettingSwitchRow(IconGlyph::IgnoreImages, s.ignoreImages()));
  addRow(clipboard, QStringLiteral("ignoreFiles"), new SettingSwitchRow(IconGlyph::IgnoreFiles, s.ignoreFiles()));
  auto* limit = new SettingRow(IconGlyph::HistoryLimit, s.maxHistoryItems());
  // The title is copied into the action because s refers to the text table held by build(), which
  // has returned by the time of a click.
  limit->setAction([this, title = s.maxHistoryItems()] {
    send(
        [](QPointer<SettingsPage> page, SettingsControls& controls, QString title, QString value) -> QCoro::Task<void> {
          const QString hint = QStringLiteral("10-10000");
          QCoro::Task<std::optional<QString>> asking = askHistoryLimit(page, title, value, hint);
          const std::optional<QString> text = co_await asking;
          // No text means the dialog gave no answer, and the depth stays as it is. The same holds
          // for a text from which historyDepthFromText() yields no number.
          if (!text) co_return;
          if (const std::optional<qint64> depth = historyDepthFromText(*text)) {
            QCoro::Task<void> setting = controls.setHistoryDepth(*depth);
            co_await setting;
          }
        }(this, *services_.controls, title, QString::number(services_.settings->state().historyDepth)));
  });
  addRow(clipboard, QStringLiteral("maxHistoryItems"), limit);
  auto* clear = new SettingRow(IconGlyph::ClearClipboard, texts->history().clear());
  clear->setIconColorRole([](const ColorScheme& scheme) { return accentIconColorOf(scheme); });
  clear->setAction([this] {
    if (services_.clearHistory) services_.clearHistory(this);
  });
  addRow(clipboard, QStringLiteral("clear"), clear);

  // Hot keys.
  SettingsSection* hotkeys = section(s.sections().hotkeys());
  const std::pair<HotkeyAction, std::pair<const char*, QString>> hotkeyRows[] = {
      {HotkeyAction::ShowMain, {"showMain", texts->hotkeys().showMain()}},
      {HotkeyAction::PastePrevious, {"pastePrevious", texts->hotkeys().pastePrevious()}},
      {HotkeyAction::PasteSequential, {"pasteSequentially", texts->hotkeys().pasteSequentially()}},
  };
  for (const auto& [action, names] : hotkeyRows) {
    auto* row = new SettingRow(IconGlyph::Keyboard, names.second);
    auto* caps = new KeyCapsView;
    row->setTrailing(caps);
    // Keyed by the action, whose numeric value apply() uses to pick the matching hot key.
    keyCaps_.insert(action, caps);
    row->setAction([this, action, title = names.second] { recordHotkey(action, title); });
    addRow(hotkeys, QString::fromLatin1(names.first), row);
  }

  // Security.
  SettingsSection* security = section(s.sections().security());
  addRow(security, QStringLiteral("encryptHistory"), new SettingSwitchRow(IconGlyph::Lock, s.encryptHistory()));
  encryptionNote_ = new EncryptionNote;
  // Added to the card directly because it is a label, not a SettingRow; it has no entry in rows_
  // and apply() does not touch it.
  security->addRow(encryptionNote_);

  // General.
  SettingsSection* general = section(s.sections().general());
  addRow(general, QStringLiteral("autostart"), new SettingSwitchRow(IconGlyph::Autostart, s.autostart()));
  auto* feedback = new SettingRow(IconGlyph::Feedback, s.sendFeedback());
  feedback->setAction([this] { openLink(this, contactPageUrl()); });
  feedback->setToolTip(contactPageUrl().toDisplayString());
  addRow(general, QStringLiteral("sendFeedback"), feedback);
  auto* homepage = new SettingRow(IconGlyph::Homepage, s.homepage());
  homepage->setAction([this] { openLink(this, productHomepageUrl()); });
  homepage->setToolTip(productHomepageUrl().toDisplayString());
  addRow(general, QStringLiteral("homepage"), homepage);
  auto* about = new SettingRow(IconGlyph::Info, texts->about().about());
  about->setAction([this] { openAbout(); });
  addRow(general, QStringLiteral("about"), about);

  // The version, while it is known.
  version_ = new RoleLabel({}, RoleLabel::Role::Muted);
  version_->setObjectName(QStringLiteral("versionFooter"));
  version_->setAlignment(Qt::AlignCenter);
  version_->setFont(bodyTextStyleOf(this).font);
  version_->setContentsMargins(0, 4, 0, 0);
  if (services_.version) version_->setText(texts->about().version(*services_.version));
  // A hidden label takes no room in the column, so without a version no gap is left under the last
  // card.
  version_->setVisible(services_.version.has_value());
  column->addWidget(version_);

  frame_->addChild(body_);
  // Must come last: apply() reaches for every row and toggle created above.
  apply(services_.settings->state());
}

// Writes the whole state into the controls each time, without comparing it to what they show.
// Looking up a name that build() did not register would yield a null row and crash on its use.
void SettingsPage::apply(const SettingsState& state) {
  const auto texts = currentAppTexts();
  const auto& s = texts->settings();
  SettingsControls& controls = *services_.controls;

  const std::optional<AppLocale> locale = appLocaleForStoredTag(state.locale);
  // A stored tag that gives no locale is shown as the system's language.
  rows_[QStringLiteral("language")]->setSubtitle(locale ? languageSelfName(*locale) : s.system());

  themeSegments_->setSelected(static_cast<int>(themeModeOrder().indexOf(state.themeMode)));
  rows_[QStringLiteral("theme")]->setSubtitle(themeModeText(state.themeMode));

  SettingRow* primary = rows_[QStringLiteral("primaryColor")];
  primary->setSubtitle(colorChoiceText(colorChoiceOf(state.primaryColor)));
  static_cast<ColorSwatch*>(primary->trailing())
      ->setColors(effectivePrimaryColor(state.primaryColor, services_.accentColor),
                  withAlpha(mutedBaseColorOf(themeColorsOf(this)), 0.2));

  SettingRow* position = rows_[QStringLiteral("position")];
  position->setGlyph(state.windowOnRight ? IconGlyph::SideRight : IconGlyph::SideLeft);
  position->setSubtitle(state.windowOnRight ? s.side().right() : s.side().left());
  sideSegments_->setSelected(state.windowOnRight ? 1 : 0);

  // The cast is unchecked, so the name must belong to a row that build() created as a
  // SettingSwitchRow.
  const auto switchRow = [this](const char* name) {
    return static_cast<SettingSwitchRow*>(rows_[QString::fromLatin1(name)]);
  };
  // The callbacks outlive this call, so they copy a pointer; the interface is abstract and could
  // not be captured by value. The controls must live as long as the rows can be clicked.
  SettingsControls* c = &controls;
  switchRow("animateSlide")->setValue(state.slideAnimation, [this, c](bool v) { send(c->setSlideAnimation(v)); });
  switchRow("showOnMouseToEdge")->setValue(state.edgeTrigger, [this, c](bool v) { send(c->setEdgeTrigger(v)); });
  switchRow("showNotifications")->setValue(state.showNotifications, [this, c](bool v) {
    send(c->setShowNotifications(v));
  });
  // The sound belongs to the notifications: off and unchangeable while they are.
  if (state.showNotifications) {
    switchRow("notificationSound")->setValue(state.notificationSound, [this, c](bool v) {
      send(c->setNotificationSound(v));
    });
  } else {
    // The empty callback disables the row. Only the display is forced to off: a stored
    // notificationSound of true stays in the state and shows again once notifications are turned
    // on.
    switchRow("notificationSound")->setValue(false, {});
  }
  // The row states the opposite of the setting, so the value is negated both ways. With
  // preserveFormatting true the switch is off; a click asks for v = true, which sends
  // setPreserveFormatting(false).
  switchRow("keepPlainTextOnly")->setValue(!state.preserveFormatting, [this, c](bool v) {
    send(c->setPreserveFormatting(!v));
  });
  switchRow("ignoreImages")->setValue(state.ignoreImages, [this, c](bool v) { send(c->setIgnoreImages(v)); });
  switchRow("ignoreFiles")->setValue(state.ignoreFiles, [this, c](bool v) { send(c->setIgnoreFiles(v)); });
  rows_[QStringLiteral("maxHistoryItems")]->setSubtitle(QString::number(state.historyDepth));

  const std::array<HotKey, 3> hotkeys = storedHotkeys(state);
  // The action's numeric value is the index into the array, so the enumerators must run from 0 to
  // 2 in the order storedHotkeys() uses.
  for (auto it = keyCaps_.begin(); it != keyCaps_.end(); ++it)
    it.value()->setHotKey(hotkeys[static_cast<int>(it.key())]);

  switchRow("encryptHistory")->setValue(state.historyEncryption, [this, c](bool v) {
    // The setter asks for the confirmation and clears the history; the
    // switch moves only once that succeeded.
    if (v != services_.settings->state().historyEncryption) send(c->setHistoryEncryption(v));
  });
  switchRow("autostart")->setValue(state.autostart, [this, c](bool v) { send(c->setAutostart(v)); });
}

// Asks for a key combination, then requests it for the action; without an answer nothing is sent.
// The dialog receives all three current hot keys, not just the one being changed. The controls and
// the notifier are passed by reference and the controls are used after the wait, so they must
// outlive the dialog, while the page may go away.
void SettingsPage::recordHotkey(HotkeyAction action, const QString& title) {
  send([](QPointer<SettingsPage> page, SettingsControls& controls, SettingsNotifier& settings, HotkeyAction action,
          QString title) -> QCoro::Task<void> {
    const std::array<HotKey, 3> current = storedHotkeys(settings.state());
    QCoro::Task<std::optional<HotKey>> asking = askHotkey(page, title, action, current);
    const std::optional<HotKey> recorded = co_await asking;
    if (recorded) {
      QCoro::Task<void> setting = controls.setHotkey(action, *recorded);
      co_await setting;
    }
  }(this, *services_.controls, *services_.settings, action, title));
}

void SettingsPage::openAbout() {
  // Loaded now, so the about page shows its logo in its first frame.
  logoPixmapFor(pixelRatioOf(this));
  // isVisible() is also false while a parent is hidden, so a request that arrives then opens
  // nothing.
  if (!isVisible() || !services_.push) return;
  // The new page is created without a parent, so the push callback has to take ownership of it.
  services_.push(new AboutPage(services_));
}

}  // namespace quorvane
