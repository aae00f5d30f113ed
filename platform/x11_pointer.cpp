#include "platform/x11_pointer.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>

namespace quorvane {

struct X11PointerSource::Connection {
  Display* display = nullptr;
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

X11PointerSource::X11PointerSource() = default;
X11PointerSource::~X11PointerSource() = default;

bool X11PointerSource::open() {
  if (connection_) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  connection_ = std::make_unique<Connection>();
  connection_->display = display;
  return true;
}

std::optional<QPointF> X11PointerSource::position() {
  if (!connection_) return std::nullopt;
  Display* display = connection_->display;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask)) {
    return std::nullopt;  // the pointer is on another screen of the display
  }
  // X reports device pixels; the monitor compares with logical screen frames.
  double ratio = 1.0;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) ratio = screen->devicePixelRatio();
  if (ratio <= 0) ratio = 1.0;
  return QPointF(rootX / ratio, rootY / ratio);
}

}  // namespace quorvane
