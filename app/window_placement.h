#pragma once

// Keeps the panel glued to its edge and remembers its width across runs.

#include <functional>
#include <optional>

namespace quorvane {

// The two preferences the placement reads and writes, reached through the
// persistence service's preferences store.
struct WindowPreferences {
  // The stored "window_width"; none when absent or not a real number.
  std::function<std::optional<double>()> readWidth;
  // Stores "window_width"; false when the store refused it.
  std::function<bool(double)> writeWidth;
  // "window_side", or its default for the device language when absent.
  std::function<bool()> windowOnRight;
};

// The width to use for a stored "window_width": absent or not a number
// gives the default, anything else is held to the width limits, so a file
// edited by hand or written by a broken build cannot make the panel vanish
// or cover the screen.
double usableWindowWidth(std::optional<double> stored);

class WindowPlacement {
 public:
  explicit WindowPlacement(WindowPreferences preferences);

  // Puts the panel back on its edge at `width` (the current width when
  // none), within the width limits and the display's visible frame. Does
  // nothing when it is already there. The move is immediate: `animate` is
  // accepted for callers that would like one, X11 has no frame animation.
  void clampWindowToEdge(bool animate = false, std::optional<double> width = std::nullopt);
  void saveWindowWidth(double width);
  double storedWindowWidth() const;

 private:
  WindowPreferences preferences_;
};

// Start-up: the panel takes its stored width (400 on a first run) and its edge.
void applyInitialWindowSize(WindowPlacement& placement);

}  // namespace quorvane
