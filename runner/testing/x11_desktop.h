#pragma once

// The pieces of a desktop the panel's X11 tests need: a real window manager
// (openbox) on the test's private display, and plain X queries about where a
// window really is and what the window manager was told about it.

#include <QProcess>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvane::testing {

// Starts openbox and waits until it manages the display
// (_NET_SUPPORTING_WM_CHECK on the root window) and its event loop answers
// requests, so that windows mapped from then on are managed. Stops it when
// destroyed.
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
// The window manager's _NET_ACTIVE_WINDOW (0 when none is set).
unsigned long activeWindow();
// A round trip through the toolkit's own X connection: changes a property
// of `window` (a toolkit window of this process) and runs the event loop
// until the toolkit has received that change and handled what it posted in
// answer. Every event the X server had sent the toolkit before, a focus
// change among them, has then been handled. False if the change never came.
bool roundTripThroughToolkit(unsigned long window);
// Records the focus events the toolkit's own X connection receives, from its
// making to its end (those that only follow the pointer left out, as the
// toolkit leaves them out).
class ToolkitFocusEvents {
 public:
  ToolkitFocusEvents();
  ~ToolkitFocusEvents();
  ToolkitFocusEvents(const ToolkitFocusEvents&) = delete;
  ToolkitFocusEvents& operator=(const ToolkitFocusEvents&) = delete;

  // Whether the last one put the focus into a window of this process: the
  // toolkit then holds the focus and has no loss of it left to report.
  bool lastWasFocusIn() const;
  // "out 0x400007, in 0x400012", for a failure message.
  QString describe() const;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};
// Runs a program to its end; its standard output.
QByteArray run(const QString& program, const QStringList& arguments);

// Runs the Qt event loop until `done` holds or `timeoutMs` passed.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace quorvane::testing
