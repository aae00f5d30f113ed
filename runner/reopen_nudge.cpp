/*
 * Shows the panel through a clock timer, then shifts it by a point and back.
 */
#include "runner/reopen_nudge.h"

namespace quorvane {

void ReopenNudge::showMainWindowAndNudge(bool forceNudge) {
  if (!forceNudge && window_.isVisible()) return;
  clock_.runLater(kShowDelayMs, [this] {
    window_.show();
    nudgeWindow();
  });
}

void ReopenNudge::nudgeWindow() {
  const QPointF origin = window_.bounds().topLeft();
  window_.setPosition(origin + QPointF(1, 0));
  // Copied, since the local is gone when this runs.
  clock_.runLater(kRestoreDelayMs, [this, origin] { window_.setPosition(origin); });
}

}  // namespace quorvane
