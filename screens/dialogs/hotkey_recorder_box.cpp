/*
 * Turns raw key presses into a candidate hot key and shows it as key caps. A press enters through
 * keyPressEvent, recordPress has it judged by recordX11KeyPress, and show() stores combination,
 * refusal and collision together before it emits changed, so a listener that then asks for
 * usableHotKey or problemText gets answers about the same press. The keyboard grab runs beside
 * this: it is taken when the box is shown and given back on hide or destruction. Key codes and
 * modifier masks are the native X11 ones.
 */
#include "screens/dialogs/hotkey_recorder_box.h"

#include "i18n/language_settings.h"
#include "screens/common/screen_theme.h"
#include "screens/settings/key_caps.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

namespace quorvane {
namespace {

constexpr int kBoxWidth = 320;
constexpr int kBoxHeight = 64;

QString actionName(HotkeyAction action) {
  const auto texts = currentAppTexts();
  switch (action) {
    case HotkeyAction::ShowMain: return texts->hotkeys().showMain();
    case HotkeyAction::PastePrevious: return texts->hotkeys().pastePrevious();
    case HotkeyAction::PasteSequential: return texts->hotkeys().pasteSequentially();
  }
  return {};
}

}  // namespace

HotkeyRecorderBox::HotkeyRecorderBox(HotkeyAction action, const std::array<HotKey, 3>& current, QWidget* parent)
    : QFrame(parent), action_(action), current_(current), caps_(new KeyCapsView) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 8, 12, 8);
  caps_->setScale(1.25);
  layout->addWidget(caps_, 0, Qt::AlignCenter);
  // This is the private show(), not QWidget's. The stored key takes the same path as a press, so
  // it gets its caps and collision check too. The changed signal sent here reaches nobody, as
  // nothing can be connected yet; the owner has to read the state once by itself.
  show(current_[static_cast<int>(action)], RecordRefusal::None);
}

// When QWidget's own destructor runs, the hideEvent override of this class is already out of
// reach, so the grab has to be given back here.
HotkeyRecorderBox::~HotkeyRecorderBox() { releaseKeyboard(); }

std::optional<HotKey> HotkeyRecorderBox::usableHotKey() const {
  if (!shown_ || refusal_ != RecordRefusal::None || collision_) return std::nullopt;
  return shown_;
}

QString HotkeyRecorderBox::problemText() const {
  const auto texts = currentAppTexts();
  if (refusal_ == RecordRefusal::NeedsModifier || refusal_ == RecordRefusal::UnknownKey) {
    return texts->hotkeys().needsModifier();
  }
  if (collision_) return texts->hotkeys().alreadyUsed(actionName(*collision_));
  return {};
}

void HotkeyRecorderBox::recordPress(int x11Keycode, unsigned x11State) {
  const std::optional<RecordedPress> press = recordX11KeyPress(x11Keycode, x11State);
  if (!press) return;  // a modifier alone: the combination is still being made
  show(press->hotKey, press->refusal);
}

void HotkeyRecorderBox::show(const HotKey& hotKey, RecordRefusal refusal) {
  shown_ = hotKey;
  refusal_ = refusal;
  // A refused key is not compared with the other actions, so a refusal and a collision are not set
  // together.
  collision_ = refusal == RecordRefusal::None ? conflictingAction(hotKey, action_, current_) : std::nullopt;
  caps_->setHotKey(hotKey.usageCode != 0 ? std::optional<HotKey>(hotKey) : std::nullopt);
  caps_->setWarning(refusal != RecordRefusal::None || collision_.has_value());
  // sizeHint is built from the caps, whose width may just have changed.
  updateGeometry();
  emit changed();
}

QSize HotkeyRecorderBox::sizeHint() const {
  const QSize caps = caps_->sizeHint();
  // The 32 and 24 cover the layout margins (24 and 16) and 8 more: caps 300 wide give max(320,
  // 332) = 332.
  return {std::max(kBoxWidth, caps.width() + 32), std::max(kBoxHeight, caps.height() + 24)};
}

bool HotkeyRecorderBox::event(QEvent* event) {
  // Every combination is the recorder's while it is open: no window
  // shortcut (Escape, Super+W) may take it first.
  if (event->type() == QEvent::ShortcutOverride) {
    // Once the override is accepted, Qt delivers the key as an ordinary press, which keyPressEvent
    // records.
    event->accept();
    return true;
  }
  return QFrame::event(event);
}

void HotkeyRecorderBox::keyPressEvent(QKeyEvent* event) {
  event->accept();
  if (event->isAutoRepeat()) return;
  // Only these four bits count, so Escape still cancels with Caps Lock or Num Lock on, while
  // Ctrl+Escape is recorded like another key.
  if (event->key() == Qt::Key_Escape &&
      (event->nativeModifiers() & (kX11ControlMask | kX11Mod1Mask | kX11Mod4Mask | kX11ShiftMask)) == 0) {
    emit cancelRequested();
    return;
  }
  recordPress(static_cast<int>(event->nativeScanCode()), event->nativeModifiers());
}

void HotkeyRecorderBox::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // The grab brings the keys to the window; the focus brings them from there to this box.
  setFocus(Qt::OtherFocusReason);
  grabKeyboard();
}

void HotkeyRecorderBox::hideEvent(QHideEvent* event) {
  releaseKeyboard();
  QFrame::hideEvent(event);
}

void HotkeyRecorderBox::grabKeyboard() {
  QWindow* window = this->window()->windowHandle();
  // Without a native window there is nothing to grab with. If the box has moved to another window,
  // the old grab is released first.
  if (window == nullptr || grabbed_ == window) return;
  releaseKeyboard();
  // An active grab of the keyboard: the X server then activates none of the
  // passive grabs the global hot keys hold, and sends every key here.
  if (window->setKeyboardGrabEnabled(true)) grabbed_ = window;
}

void HotkeyRecorderBox::releaseKeyboard() {
  // The pointer is a QPointer, so a window destroyed in the meantime reads as null here.
  if (grabbed_) grabbed_->setKeyboardGrabEnabled(false);
  grabbed_ = nullptr;
}

void HotkeyRecorderBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  const QColor border = hasFocus() ? scheme.primary : withAlpha(scheme.outline, 0.6);
  painter.setPen(QPen(border, hasFocus() ? 1.5 : 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
}

}  // namespace quorvane
