/*
 * Works out the panel's width from the stored preference or the current bounds, and places it
 * against its screen edge through the installed window facility.
 */
#include "app/window_placement.h"

#include "app/window_presentation.h"
#include "platform/logging.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

double usableWindowWidth(std::optional<double> stored) {
  // NaN needs its own test, since std::clamp would hand it back unchanged; infinity is clamped to
  // a limit.
  if (!stored || std::isnan(*stored)) return kDefaultWindowWidth;
  return std::clamp(*stored, kMinWindowWidth, kMaxWindowWidth);
}

WindowPlacement::WindowPlacement(WindowPreferences preferences) : preferences_(std::move(preferences)) {}

void WindowPlacement::clampWindowToEdge(bool /*animate*/, std::optional<double> width) {
  WindowFacility* window = windowFacility();
  if (window == nullptr) return;
  const QRectF bounds = window->bounds();
  // Without a side callback the panel goes on the right.
  const bool onRight = preferences_.windowOnRight ? preferences_.windowOnRight() : true;
  const double wanted = std::clamp(width.value_or(bounds.width()), kMinWindowWidth, kMaxWindowWidth);
  const QRectF target = computeEdgeRect(onRight, wanted);
  // Set before the early return, so the inner edge is updated even when the bounds already match.
  window->setInnerEdgeOnLeft(onRight);
  if (target == bounds) return;
  // Both limits share the target height, leaving only the width adjustable.
  window->setMinimumSize(QSizeF(kMinWindowWidth, target.height()));
  window->setMaximumSize(QSizeF(kMaxWindowWidth, target.height()));
  window->setBounds(target);
}

void WindowPlacement::saveWindowWidth(double width) {
  if (!preferences_.writeWidth || !std::isfinite(width)) return;
  if (!preferences_.writeWidth(width)) {
    Logger::get(QStringLiteral("WindowWatcher")).warning(QStringLiteral("Failed to save window width"));
  }
}

double WindowPlacement::storedWindowWidth() const {
  // A missing reader counts as nothing stored and gives the default.
  return usableWindowWidth(preferences_.readWidth ? preferences_.readWidth() : std::nullopt);
}

void applyInitialWindowSize(WindowPlacement& placement) {
  placement.clampWindowToEdge(false, placement.storedWindowWidth());
}

}  // namespace quorvane
