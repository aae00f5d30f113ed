/*
 * Turns window events into actions on the panel. The constructor publishes the placement and
 * registers a listener, which feeds onWindowEvent; from there the window is clamped to its edge,
 * its width saved, or the panel shown or hidden. The facility is looked up anew at each use, and
 * its absence is tolerated.
 */
#include "app/window_watcher.h"

#include "app/window_presentation.h"
#include "platform/logging.h"

#include <exception>

namespace quorvane {
namespace {

WindowPlacement* gPlacement = nullptr;

Logger& log() { return Logger::get(QStringLiteral("WindowWatcher")); }

}  // namespace

WindowPlacement* currentWindowPlacement() { return gPlacement; }

WindowWatcher::WindowWatcher(WindowPlacement& placement, Clock& clock) : placement_(placement) {
  gPlacement = &placement;
  if (WindowFacility* window = windowFacility()) {
    window->setListener([this](WindowEvent event) { onWindowEvent(event); });
  }
  // The callback captures nothing of the watcher and finds the facility when it runs, not when it
  // is scheduled.
  preventCloseTimer_ = clock.startSingleShot(0, [] {
    WindowFacility* window = windowFacility();
    if (window == nullptr || !window->setPreventClose(true)) {
      log().warning(QStringLiteral("Failed to set prevent close"));
    }
  });
}

WindowWatcher::~WindowWatcher() {
  // The listener captures this, so it must not outlive the watcher.
  if (WindowFacility* window = windowFacility()) window->setListener({});
  // A watcher built later over another placement may have replaced the pointer, which must then
  // stay.
  if (gPlacement == &placement_) gPlacement = nullptr;
}

void WindowWatcher::onWindowEvent(WindowEvent event) {
  WindowFacility* window = windowFacility();
  if (window == nullptr) return;
  try {
    switch (event) {
      case WindowEvent::Show:
        if (!window->isVisible()) showMainWindow();
        break;
      case WindowEvent::Moved:
        // A slide moves the window itself, and clamping midway would work against it.
        if (!slideInProgress()) placement_.clampWindowToEdge(true);
        break;
      case WindowEvent::Resized:
        if (!slideInProgress()) {
          placement_.saveWindowWidth(window->bounds().width());
          placement_.clampWindowToEdge(true);
        }
        break;
      case WindowEvent::Blur:
        // A menu, popup or dialog of our own taking the focus is part of
        // using the panel, not leaving it.
        if (window->isVisible() && !slideInProgress() && !presentationSettings().keepOnTop &&
            !window->focusIsOnOwnWindow()) {
          hideMainWindow();
        }
        break;
      case WindowEvent::Focus:
        // Qt hands the focus back to the widget that last held it.
        break;
      case WindowEvent::Close: handleClose(); break;
    }
  } catch (const std::exception& e) {
    log().warning(QStringLiteral("Failed to close window"), QString::fromUtf8(e.what()));
  }
}

void WindowWatcher::handleClose() {
  // Without a facility there is no width to save, but hiding is still requested.
  if (WindowFacility* window = windowFacility()) placement_.saveWindowWidth(window->bounds().width());
  hideMainWindow();
}

}  // namespace quorvane
