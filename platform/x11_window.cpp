#include "platform/x11_window.h"

#include "platform/x11_display.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvane {
namespace {

constexpr int kGripWidth = 6;

DisplayInfo infoOf(const QScreen* screen) {
  DisplayInfo info;
  info.frame = QRectF(screen->geometry());
  info.visibleFrame = QRectF(screen->availableGeometry());
  info.scaleFactor = screen->devicePixelRatio();
  return info;
}

// The strip along the panel's inner edge that resizes it (the panel has no
// frame for the window manager to grab). The panel does the resize itself,
// keeping its outer edge where it is and its width within its limits, so it
// works the same under every window manager.
class InnerEdgeGrip final : public QWidget {
 public:
  explicit InnerEdgeGrip(QWidget* panel) : QWidget(panel) {
    setObjectName(QStringLiteral("innerEdgeGrip"));
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  bool onLeft = true;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) {
      QWidget::mousePressEvent(event);
      return;
    }
    pressX_ = event->globalPosition().x();
    startGeometry_ = window()->geometry();
    dragging_ = true;
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    QWidget* panel = window();
    const double dx = event->globalPosition().x() - pressX_;
    const int wanted = qRound(onLeft ? startGeometry_.width() - dx : startGeometry_.width() + dx);
    const int width = qBound(panel->minimumWidth(), wanted, panel->maximumWidth());
    QRect next = startGeometry_;
    if (onLeft) {
      next.setLeft(startGeometry_.right() + 1 - width);
    } else {
      next.setWidth(width);
    }
    if (next != panel->geometry()) panel->setGeometry(next);
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    dragging_ = false;
    event->accept();
  }

 private:
  bool dragging_ = false;
  double pressX_ = 0;
  QRect startGeometry_;
};

}  // namespace

Qt::WindowFlags X11WindowFacility::panelWindowFlags() {
  return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

X11WindowFacility::X11WindowFacility(QWidget* window) : QObject(window), window_(window) {
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  grip_ = new InnerEdgeGrip(window);
  placeGrip();
  window->installEventFilter(this);
}

X11WindowFacility::~X11WindowFacility() {
  if (window_) window_->removeEventFilter(this);
}

QRectF X11WindowFacility::bounds() const { return window_ ? QRectF(window_->geometry()) : QRectF(); }

void X11WindowFacility::setBounds(const QRectF& bounds) {
  if (!window_) return;
  window_->setGeometry(bounds.toRect());
}

void X11WindowFacility::setPosition(const QPointF& topLeft) {
  if (!window_) return;
  window_->move(topLeft.toPoint());
}

void X11WindowFacility::setMinimumSize(const QSizeF& size) {
  if (window_) window_->setMinimumSize(size.toSize());
}

void X11WindowFacility::setMaximumSize(const QSizeF& size) {
  if (window_) window_->setMaximumSize(size.toSize());
}

bool X11WindowFacility::isVisible() const { return window_ && window_->isVisible(); }

bool X11WindowFacility::isMinimized() const { return window_ && window_->isMinimized(); }

void X11WindowFacility::restore() {
  if (window_) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
}

void X11WindowFacility::show() {
  if (!window_) return;
  writePanelStates();
  placeGrip();
  window_->show();
}

void X11WindowFacility::hide() {
  if (window_) window_->hide();
}

void X11WindowFacility::focus() {
  if (!window_) return;
  window_->raise();
  window_->activateWindow();
}

double X11WindowFacility::devicePixelRatio() const { return window_ ? window_->devicePixelRatioF() : 1.0; }

std::optional<DisplayInfo> X11WindowFacility::primaryDisplay() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return std::nullopt;
  return infoOf(screen);
}

QList<DisplayInfo> X11WindowFacility::displays() const {
  QList<DisplayInfo> list;
  for (const QScreen* screen : QGuiApplication::screens()) list << infoOf(screen);
  return list;
}

bool X11WindowFacility::setPreventClose(bool on) {
  preventClose_ = on;
  return window_ != nullptr;
}

bool X11WindowFacility::focusIsOnOwnWindow() const {
  if (QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr) return true;
  const QWidget* active = QApplication::activeWindow();
  return active != nullptr && active != window_;
}

void X11WindowFacility::setInnerEdgeOnLeft(bool innerEdgeOnLeft) {
  innerEdgeOnLeft_ = innerEdgeOnLeft;
  placeGrip();
}

void X11WindowFacility::setListener(std::function<void(WindowEvent)> listener) { listener_ = std::move(listener); }

void X11WindowFacility::placeGrip() {
  if (!window_ || grip_ == nullptr) return;
  static_cast<InnerEdgeGrip*>(grip_)->onLeft = innerEdgeOnLeft_;
  const int x = innerEdgeOnLeft_ ? 0 : window_->width() - kGripWidth;
  grip_->setGeometry(x, 0, kGripWidth, window_->height());
  grip_->raise();
}

void X11WindowFacility::post(WindowEvent event) {
  // Events reach the listener on a later turn, never inside the call (a
  // move, a show) that caused them.
  QMetaObject::invokeMethod(
      this,
      [this, event] {
        if (listener_) listener_(event);
      },
      Qt::QueuedConnection);
}

bool X11WindowFacility::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::Show: post(WindowEvent::Show); break;
    case QEvent::Move:
      if (window_->isVisible()) post(WindowEvent::Moved);
      break;
    case QEvent::Resize:
      placeGrip();
      if (window_->isVisible()) post(WindowEvent::Resized);
      break;
    case QEvent::WindowActivate: post(WindowEvent::Focus); break;
    case QEvent::WindowDeactivate: post(WindowEvent::Blur); break;
    case QEvent::Close:
      // Only a close asked for from outside (the window manager's close
      // request) is turned into the event. The toolkit closes every window
      // itself when the program quits, and a refusal there would cancel
      // the quit.
      if (preventClose_ && event->spontaneous()) {
        event->ignore();
        post(WindowEvent::Close);
        return true;
      }
      break;
    case QEvent::ChildAdded:
      // Content added later must not cover the grip.
      if (grip_ != nullptr)
        QMetaObject::invokeMethod(
            this, [this] { placeGrip(); }, Qt::QueuedConnection);
      break;
    default: break;
  }
  return false;
}

void X11WindowFacility::writePanelStates() {
  // The few properties Qt does not write, synced before Qt maps the window.
  const X11Display x11;
  Display* display = x11.get();
  if (display == nullptr || !window_) return;
  const Window id = static_cast<Window>(window_->winId());
  const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
  // Only an unmapped window's _NET_WM_STATE may be written directly; the
  // window manager reads it when the window is mapped.
  Atom states[] = {atom("_NET_WM_STATE_STICKY"), atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_SKIP_TASKBAR"),
                   atom("_NET_WM_STATE_SKIP_PAGER")};
  XChangeProperty(display, id, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states), 4);
  // All workspaces.
  long allDesktops = 0xFFFFFFFF;
  XChangeProperty(display, id, atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&allDesktops), 1);
  XSync(display, False);
}

}  // namespace quorvane
