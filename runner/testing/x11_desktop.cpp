#include "runner/testing/x11_desktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

}  // namespace

Openbox::Openbox() {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  if (!process_.waitForStarted(10000)) return;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000 && process_.state() == QProcess::Running) {
    if (wmCheckPresent()) {
      running_ = true;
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

QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(20000);
  return p.readAllStandardOutput();
}

QList<unsigned long> visibleWindowsNamed(const QString& title) {
  QList<unsigned long> ids;
  const QString out = QString::fromUtf8(
      run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + title + "$"}));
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
