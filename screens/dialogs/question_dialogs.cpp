/*
 * Builds small overlay dialogs and turns the way they close into a value for the awaiting
 * coroutine. A frame is handed to the OverlayHost found from the context, and the QVariant that
 * comes back is read: an invalid one stands for a dismissal. The yes/no questions fold a dismissal
 * into false, while the clear dialog keeps it apart from Cancel, which gives 0.
 * ClearHistoryChoices supplies the bit mask that the clear dialog returns and that decides whether
 * its OK button is enabled.
 */
#include "screens/dialogs/question_dialogs.h"

#include "i18n/language_settings.h"
#include "screens/common/overlay_host.h"
#include "screens/common/screen_theme.h"
#include "screens/dialogs/row_buttons.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {
namespace {

// A dialog with a title and, when given, one paragraph.
DialogFrame* makeQuestion(const QString& title, const QString& message, const QString& no, const QString& yes) {
  QWidget* content = nullptr;
  if (!message.isEmpty()) {
    auto* text = new QLabel(message);
    text->setWordWrap(true);
    // Left to itself, QLabel guesses whether a text is rich text; this shows markup characters as
    // they are.
    text->setTextFormat(Qt::PlainText);
    content = text;
  }
  auto* frame = new DialogFrame(title, content);
  frame->addAction(no, false);
  frame->addAction(yes, true, true);
  return frame;
}

QCoro::Task<bool> ask(QWidget* context, DialogFrame* frame) {
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) {
    // No host takes the frame over, so it is deleted here, and the caller gets the same answer as
    // for a "no".
    delete frame;
    co_return false;
  }
  QCoro::Task<QVariant> showing = host->showDialog(frame);
  const QVariant result = co_await showing;
  co_return result.isValid() && result.toBool();
}

}  // namespace

QCoro::Task<bool> askConfirmation(QWidget* context, QString title) {
  const auto texts = currentAppTexts();
  DialogFrame* frame = makeQuestion(title, {}, texts->common().cancel(), texts->common().ok());
  QCoro::Task<bool> asking = ask(context, frame);
  co_return co_await asking;
}

QCoro::Task<bool> askAccessibilityPermission(QWidget* context) {
  const auto texts = currentAppTexts();
  const auto& t = texts->accessibilityPermission();
  DialogFrame* frame = makeQuestion(t.title(), t.message(), t.notNow(), t.openSettings());
  QCoro::Task<bool> asking = ask(context, frame);
  co_return co_await asking;
}

QCoro::Task<bool> askNotificationsPermission(QWidget* context) {
  const auto texts = currentAppTexts();
  const auto& t = texts->notificationsPermission();
  DialogFrame* frame = makeQuestion(t.title(), t.message(), t.notNow(), t.openSettings());
  QCoro::Task<bool> asking = ask(context, frame);
  co_return co_await asking;
}

ClearHistoryChoices::ClearHistoryChoices(QWidget* parent) : QWidget(parent) {
  const auto texts = currentAppTexts();
  const auto& t = texts->clearHistory();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  const auto addBox = [&](const QString& text, bool checked) {
    auto* box = new RowCheckBox(text);
    box->setChecked(checked);
    // Connected after setChecked, so the opening state emits nothing. That matters because mask()
    // reads all three box pointers, which are not set until the calls below have returned.
    connect(box, &QCheckBox::toggled, this, [this] { emit maskChanged(mask()); });
    layout->addWidget(box);
    return box;
  };
  clipboard_ = addBox(t.clipboard(), true);
  history_ = addBox(t.history(), true);
  favorites_ = addBox(t.favorites(), false);
  layout->addSpacing(10);
  auto* warning = new QLabel(t.warning());
  warning->setWordWrap(true);
  QPalette palette = warning->palette();
  palette.setColor(QPalette::WindowText, accentIconColorOf(themeColorsOf(this)));
  warning->setPalette(palette);
  layout->addWidget(warning);
}

int ClearHistoryChoices::mask() const {
  // The opening state, clipboard and history checked, gives 1 | 2 = 3.
  return (clipboard_->isChecked() ? 1 : 0) | (history_->isChecked() ? 2 : 0) | (favorites_->isChecked() ? 4 : 0);
}

// Takes the value of a single bit, not an index or a mask: 4 gives the favourites, 3 gives null.
QCheckBox* ClearHistoryChoices::box(int bit) const {
  switch (bit) {
    case 1: return clipboard_;
    case 2: return history_;
    case 4: return favorites_;
    default: return nullptr;
  }
}

DialogFrame* makeClearHistoryDialog() {
  const auto texts = currentAppTexts();
  auto* choices = new ClearHistoryChoices;
  auto* frame = new DialogFrame(texts->clearHistory().title(), choices);
  frame->addAction(texts->common().cancel(), 0);
  // OK hands back the mask read when it is pressed.
  QAbstractButton* okButton = frame->addAction(texts->common().ok(), -1, true);
  // This has to come before the connect below, which also has the frame as its receiver and would
  // be cut as well.
  okButton->disconnect(frame);
  QObject::connect(okButton, &QAbstractButton::clicked, frame,
                   [frame, choices] { closeDialog(frame, choices->mask()); });
  const auto update = [okButton](int mask) { okButton->setEnabled(mask != 0); };
  QObject::connect(choices, &ClearHistoryChoices::maskChanged, okButton, update);
  // No signal has been sent yet, so the button is matched to the opening mask by hand.
  update(choices->mask());
  return frame;
}

QCoro::Task<std::optional<int>> askClearHistoryChoice(QWidget* context) {
  OverlayHost* host = OverlayHost::of(context);
  if (host == nullptr) co_return std::nullopt;
  QCoro::Task<QVariant> showing = host->showDialog(makeClearHistoryDialog());
  const QVariant result = co_await showing;
  // Cancel's 0 is a valid QVariant and goes on as 0, so the caller can tell it from a dismissal.
  if (!result.isValid()) co_return std::nullopt;
  co_return result.toInt();
}

}  // namespace quorvane
