#pragma once

// Answers the panel window's events: keeps it on its edge, remembers its
// width, and hides it when it loses the focus or is closed.

#include "app/window_placement.h"
#include "platform/clock.h"
#include "platform/window_facility.h"

#include <memory>

namespace quorvane {

class WindowWatcher {
 public:
  // Listens to the facility of the window presentation (installed before).
  // Prevent-close is switched on one event-loop turn later, once the window
  // has its first frame. `placement` must outlive the watcher.
  WindowWatcher(WindowPlacement& placement, Clock& clock);
  ~WindowWatcher();

  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;

  void onWindowEvent(WindowEvent event);
  // The close request of the window or of its close shortcut: saves the
  // width, then hides the panel.
  void handleClose();

 private:
  WindowPlacement& placement_;
  std::unique_ptr<TimerHandle> preventCloseTimer_;
};

// The placement service remembered by the watcher that was built last, or
// nullptr before one is built.
WindowPlacement* currentWindowPlacement();

}  // namespace quorvane
