#pragma once

// What the runner does when the program is launched again while it runs:
// bring the panel back and nudge it, so that the application's window
// watcher sees a move and glues the panel to its edge again.

#include "platform/clock.h"
#include "platform/window_facility.h"

namespace quorvane {

class ReopenNudge {
 public:
  static constexpr int kShowDelayMs = 500;
  static constexpr int kRestoreDelayMs = 10;

  // The facility and the clock must outlive every scheduled show.
  ReopenNudge(WindowFacility& window, Clock& clock) : window_(window), clock_(clock) {}

  // A reopen request. Unless forced, a panel on screen is left alone;
  // otherwise, half a second later the panel is shown and moved one point
  // right, and ten milliseconds after that put back where it was. Each
  // request schedules its own show and nudge; none is cancelled.
  void showMainWindowAndNudge(bool forceNudge);

  // The reopen of a second launch: forced when no window of ours is on screen.
  void reopen(bool hasVisibleWindows) { showMainWindowAndNudge(!hasVisibleWindows); }

 private:
  void nudgeWindow();

  WindowFacility& window_;
  Clock& clock_;
};

}  // namespace quorvane
