#include "platform/x11_pointer.h"

#include "platform/x11_display.h"

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>

namespace quorvane {

struct X11PointerSource::Connection {
  X11Display display;
};

X11PointerSource::X11PointerSource() = default;
X11PointerSource::~X11PointerSource() = default;

bool X11PointerSource::open() {
  if (connection_) return true;
  auto connection = std::make_unique<Connection>();
  if (!connection->display.isOpen()) return false;
  connection_ = std::move(connection);
  return true;
}

std::optional<QPointF> X11PointerSource::position() {
  if (!connection_) return std::nullopt;
  Display* display = connection_->display.get();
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
