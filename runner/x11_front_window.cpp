#include "runner/x11_front_window.h"

#include <QFile>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace quorvane {

namespace {

// One property as a list of 32-bit items (windows, atoms, cardinals); none
// when the window lacks it or it has another type.
std::optional<QList<unsigned long>> listProperty(const X11Display& x, Window window, const char* name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(x.get(), window, x.atom(name), 0, 1 << 20, False, type, &actualType, &format,
                                        &count, &after, &data);
  if (status != Success || actualType != type || format != 32) {
    if (data) XFree(data);
    return std::nullopt;
  }
  QList<unsigned long> items;
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long i = 0; i < count; ++i) items.append(values[i]);
  XFree(data);
  return items;
}

// Whether a window manager runs now: the root names a check window that
// names itself (EWMH). A window manager that died leaves its root
// properties behind, naming a window that is gone.
bool windowManagerRuns(const X11Display& x) {
  const auto check = listProperty(x, x.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (!check || check->isEmpty()) return false;
  const auto self = listProperty(x, check->first(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return self && !self->isEmpty() && self->first() == check->first();
}

QList<Window> stackingFrontToBack(const X11Display& x) {
  QList<Window> windows;
  std::optional<QList<unsigned long>> stacking;
  if (windowManagerRuns(x)) stacking = listProperty(x, x.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  if (stacking) {
    for (unsigned long w : *stacking) windows.append(w);
  } else {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x.get(), x.root(), &rootReturn, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count; ++i) windows.append(children[i]);
      if (children) XFree(children);
    }
  }
  std::reverse(windows.begin(), windows.end());  // both lists run bottom to top
  return windows;
}

bool isNormalWindow(const X11Display& x, Window window) {
  const auto types = listProperty(x, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  if (!types || types->isEmpty()) return true;
  const Atom normal = x.atom("_NET_WM_WINDOW_TYPE_NORMAL");
  const Atom dialog = x.atom("_NET_WM_WINDOW_TYPE_DIALOG");
  // The first type the window names is the one it prefers.
  return types->first() == normal || types->first() == dialog;
}

bool isHidden(const X11Display& x, Window window) {
  const auto state = listProperty(x, window, "_NET_WM_STATE", XA_ATOM);
  return state && state->contains(x.atom("_NET_WM_STATE_HIDDEN"));
}

std::optional<qint64> windowPid(const X11Display& x, Window window) {
  const auto pid = listProperty(x, window, "_NET_WM_PID", XA_CARDINAL);
  if (!pid || pid->isEmpty()) return std::nullopt;
  return static_cast<qint64>(pid->first());
}

QString wmClassName(const X11Display& x, Window window) {
  XClassHint hint{nullptr, nullptr};
  if (!XGetClassHint(x.get(), window, &hint)) return {};
  QString name = hint.res_class ? QString::fromLocal8Bit(hint.res_class) : QString();
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return name;
}

}  // namespace

QStringList focusedWindowClassNames(const X11Display& x) {
  if (!x.isOpen()) return {};
  X11ErrorTrap trap(x.get());
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x.get(), &focus, &revert);
  // The focus may sit on a child of the application's window: walk up to
  // the first window that names its class.
  for (int depth = 0; focus != 0 && focus != PointerRoot && focus != x.root() && depth < 32; ++depth) {
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(x.get(), focus, &hint) && !trap.failed()) {
      QStringList names;
      if (hint.res_name) names.append(QString::fromLocal8Bit(hint.res_name));
      if (hint.res_class) names.append(QString::fromLocal8Bit(hint.res_class));
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      return names;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x.get(), focus, &root, &parent, &children, &count) || trap.failed()) return {};
    if (children) XFree(children);
    focus = parent;
  }
  return {};
}

QString processName(qint64 pid) {
  if (pid <= 0) return {};
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  if (!comm.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

QList<FrontWindowCandidate> frontWindowCandidates(const X11Display& x, qint64 ownPid) {
  QList<FrontWindowCandidate> candidates;
  if (!x.isOpen()) return candidates;
  // Windows may be destroyed while they are looked at; those are skipped.
  X11ErrorTrap trap(x.get());
  const QList<Window> windows = stackingFrontToBack(x);
  trap.failed();  // a check window that is gone is no fault of the windows below
  for (Window window : windows) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.get(), window, &attributes) || trap.failed()) continue;
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput || attributes.override_redirect)
      continue;
    if (!isNormalWindow(x, window) || isHidden(x, window)) continue;
    const std::optional<qint64> pid = windowPid(x, window);
    if (pid && *pid == ownPid) continue;
    QString name = wmClassName(x, window);
    if (name.isEmpty() && pid) name = processName(*pid);
    if (trap.failed()) continue;
    candidates.append({static_cast<qint64>(window), name});
  }
  return candidates;
}

std::optional<qint64> frontWindowNumber(const QList<FrontWindowCandidate>& candidates) {
  if (candidates.isEmpty()) return std::nullopt;
  return candidates.first().window;
}

std::optional<QString> frontAppName(const QList<FrontWindowCandidate>& candidates) {
  for (const FrontWindowCandidate& c : candidates)
    if (!c.appName.isEmpty()) return c.appName;
  return std::nullopt;
}

}  // namespace quorvane
