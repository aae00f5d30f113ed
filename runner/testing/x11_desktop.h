#pragma once

// The pieces of a desktop the panel's X11 tests need: a real window manager
// (openbox) on the test's private display, and plain X queries about where a
// window really is and what the window manager was told about it.

#include <QProcess>
#include <QRect>
#include <QStringList>

#include <functional>

namespace quorvane::testing {

// Starts openbox and waits until it manages the display
// (_NET_SUPPORTING_WM_CHECK on the root window). Stops it when destroyed.
class Openbox {
 public:
  Openbox();
  ~Openbox();
  bool running() const { return running_; }

 private:
  QProcess process_;
  bool running_ = false;
};

// The window's rectangle in root coordinates, as the X server has it.
QRect rootGeometry(unsigned long window);
bool isViewable(unsigned long window);
// The atom names in the window's _NET_WM_STATE.
QStringList netWmStates(unsigned long window);
// The window's _NET_WM_DESKTOP; 0xFFFFFFFF is every workspace, -1 none set.
long long netWmDesktop(unsigned long window);
// Asks the window manager to close the window (_NET_CLOSE_WINDOW), as the
// close button or the keyboard shortcut of a desktop would.
void requestClose(unsigned long window);
// Visible windows whose title is exactly `title`.
QList<unsigned long> visibleWindowsNamed(const QString& title);
// Runs a program to its end; its standard output.
QByteArray run(const QString& program, const QStringList& arguments);

// Runs the Qt event loop until `done` holds or `timeoutMs` passed.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace quorvane::testing
