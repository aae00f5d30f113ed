#include "runner/testing/x11_desktop.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace quorvane::testing {
namespace {

Display* display() {
  static Display* d = XOpenDisplay(nullptr);
  return d;
}

bool wmCheckPresent() {
  Display* d = display();
  if (d == nullptr) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const int status =
      XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
  const bool present = status == Success && count == 1;
  if (data != nullptr) XFree(data);
  return present;
}

// Whether the window manager's event loop answers: it announces itself
// (_NET_SUPPORTING_WM_CHECK) while still starting, and a window mapped in
// that time stays unmapped for good. A request for the frame extents of an
// unmapped window is answered from the event loop only; one sent during the
// start-up may be dropped with the rest, so it is asked again until an
// answer comes.
bool answersRequests() {
  Display* d = display();
  if (d == nullptr) return false;
  const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XSelectInput(d, probe, PropertyChangeMask);
  const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  bool answered = false;
  QElapsedTimer t;
  t.start();
  while (!answered && t.elapsed() < 20000) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = probe;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d);
    for (int i = 0; i < 20 && !answered; ++i) {
      while (!answered && XCheckTypedWindowEvent(d, probe, PropertyNotify, &event)) {
        answered = event.xproperty.atom == extents;
      }
      if (!answered) QThread::msleep(10);
    }
  }
  XDestroyWindow(d, probe);
  XFlush(d);
  return answered;
}

}  // namespace

Openbox::Openbox() {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  if (!process_.waitForStarted(10000)) return;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000 && process_.state() == QProcess::Running) {
    if (wmCheckPresent()) {
      running_ = answersRequests();
      return;
    }
    QThread::msleep(20);
  }
}

Openbox::~Openbox() {
  if (process_.state() == QProcess::Running) {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
}

QRect rootGeometry(unsigned long window) {
  Display* d = display();
  XWindowAttributes attributes;
  if (d == nullptr || !XGetWindowAttributes(d, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return QRect(x, y, attributes.width, attributes.height);
}

bool isViewable(unsigned long window) {
  Display* d = display();
  XWindowAttributes attributes;
  if (d == nullptr || !XGetWindowAttributes(d, window, &attributes)) return false;
  return attributes.map_state == IsViewable;
}

QStringList netWmStates(unsigned long window) {
  QStringList names;
  Display* d = display();
  if (d == nullptr) return names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  if (XGetWindowProperty(d, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      if (char* name = XGetAtomName(d, atoms[i])) {
        names << QString::fromLatin1(name);
        XFree(name);
      }
    }
  }
  if (data != nullptr) XFree(data);
  return names;
}

long long netWmDesktop(unsigned long window) {
  Display* d = display();
  if (d == nullptr) return -1;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long long desktop = -1;
  const Atom atom = XInternAtom(d, "_NET_WM_DESKTOP", False);
  if (XGetWindowProperty(d, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && count == 1) {
    desktop = static_cast<long long>(*reinterpret_cast<const unsigned long*>(data) & 0xFFFFFFFFul);
  }
  if (data != nullptr) XFree(data);
  return desktop;
}

void requestClose(unsigned long window) {
  Display* d = display();
  if (d == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = CurrentTime;
  event.xclient.data.l[1] = 2;  // from a pager or taskbar: the user asked
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(d);
}

unsigned long activeWindow() {
  Display* d = display();
  if (d == nullptr) return 0;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long active = 0;
  const Atom atom = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  if (XGetWindowProperty(d, DefaultRootWindow(d), atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && count == 1) {
    active = *reinterpret_cast<const unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return active;
}

bool roundTripThroughToolkit(unsigned long window) {
  Display* d = display();
  if (d == nullptr || QCoreApplication::instance() == nullptr) return false;
  static int serial = 0;
  const Atom marker = XInternAtom(d, "_QV_TEST_ROUND_TRIP", False);
  const long value = ++serial;

  // The X server queues events to a client in the order it makes them, and
  // the toolkit reads and handles them in that order.
  class MarkerFilter : public QAbstractNativeEventFilter {
   public:
    MarkerFilter(unsigned long window, Atom marker) : window_(window), marker_(marker) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
      if (type != "xcb_generic_event_t") return false;
      const auto* event = static_cast<const xcb_generic_event_t*>(message);
      if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
      const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
      if (notify->window == window_ && notify->atom == marker_) seen = true;
      return false;
    }
    bool seen = false;

   private:
    unsigned long window_;
    Atom marker_;
  } filter(window, marker);
  QCoreApplication::instance()->installNativeEventFilter(&filter);
  XChangeProperty(d, window, marker, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value),
                  1);
  XFlush(d);
  const bool seen = spinUntil([&] { return filter.seen; });
  QCoreApplication::instance()->removeNativeEventFilter(&filter);
  if (!seen) return false;
  // What the toolkit made of those events (activation changes, and the
  // calls queued from their handlers) is posted before this call.
  bool handled = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { handled = true; }, Qt::QueuedConnection);
  return spinUntil([&] { return handled; });
}

class ToolkitFocusEvents::Filter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const int kind = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
    if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT) return false;
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) events << std::make_pair(kind == XCB_FOCUS_IN, focus->event);
    return false;
  }
  QList<std::pair<bool, xcb_window_t>> events;
};

ToolkitFocusEvents::ToolkitFocusEvents() : filter_(std::make_unique<Filter>()) {
  QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

ToolkitFocusEvents::~ToolkitFocusEvents() { QCoreApplication::instance()->removeNativeEventFilter(filter_.get()); }

bool ToolkitFocusEvents::lastWasFocusIn() const { return !filter_->events.isEmpty() && filter_->events.last().first; }

QString ToolkitFocusEvents::describe() const {
  QStringList parts;
  for (const auto& [in, window] : filter_->events) {
    parts << QStringLiteral("%1 0x%2").arg(in ? "in" : "out").arg(window, 0, 16);
  }
  return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(20000);
  return p.readAllStandardOutput();
}

QList<unsigned long> visibleWindowsNamed(const QString& title) {
  QList<unsigned long> ids;
  const QString out =
      QString::fromUtf8(run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + title + "$"}));
  for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) ids << line.trimmed().toULong();
  return ids;
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    if (QCoreApplication::instance() != nullptr) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QThread::msleep(5);
  }
  return true;
}

}  // namespace quorvane::testing
