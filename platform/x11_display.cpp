/*
 * Borrows Qt's X connection and, for the length of a scope, swaps Xlib's process-wide error
 * handler for one that counts; each trap compares the shared count with its own earlier reading.
 */
#include "platform/x11_display.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <X11/Xlib.h>

namespace quorvane {

namespace {

int trappedErrors = 0;

int countError(Display*, XErrorEvent*) {
  ++trappedErrors;
  return 0;
}

}  // namespace

X11Display::X11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->display() == nullptr || x11->connection() == nullptr) return;
  display_ = x11->display();
  connection_ = x11->connection();
}

Window X11Display::root() const { return DefaultRootWindow(display_); }

Atom X11Display::atom(const char* name) const { return XInternAtom(display_, name, False); }

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display), errorsBefore_(trappedErrors) {
  // Errors of earlier requests have to arrive before the handler changes.
  XSync(display_, False);
  previous_ = reinterpret_cast<int (*)(Display*, void*)>(XSetErrorHandler(countError));
}

X11ErrorTrap::~X11ErrorTrap() {
  // Errors of requests made under the trap must arrive while the counting handler is still
  // installed.
  XSync(display_, False);
  XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

bool X11ErrorTrap::failed() {
  XSync(display_, False);
  const bool failed = trappedErrors != errorsBefore_;
  errorsBefore_ = trappedErrors;
  return failed;
}

}  // namespace quorvane
