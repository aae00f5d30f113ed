#pragma once

// The window in front, found the way the window manager stacks windows.

#include "platform/x11_display.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct FrontWindowCandidate {
  qint64 window = 0;
  QString appName;  // empty when the window names no application
};

// The viewable, normal (or dialog) windows that do not belong to the process
// `ownPid`, front to back. The order is the window manager's stacking list
// (_NET_CLIENT_LIST_STACKING) when it keeps one; without a window manager it
// is the stacking order of the root window's children. Hidden (minimised)
// windows, override-redirect popups and docks, menus and other helper
// windows are passed over. A window's application name is its WM_CLASS
// class, else the name of the process given by its _NET_WM_PID.
QList<FrontWindowCandidate> frontWindowCandidates(const X11Display& display, qint64 ownPid);

// The first candidate; none when there is none.
std::optional<qint64> frontWindowNumber(const QList<FrontWindowCandidate>& candidates);
// The application name of the first candidate that has one; none otherwise.
std::optional<QString> frontAppName(const QList<FrontWindowCandidate>& candidates);

// The WM_CLASS names (instance, class) of the window that has the keyboard
// focus, or of the top-level window holding it; empty when no window of
// another program has it.
QStringList focusedWindowClassNames(const X11Display& display);

// The short name of a running process (/proc/<pid>/comm); empty when none.
QString processName(qint64 pid);

}  // namespace quorvane
