#pragma once

// The panel glued to the left or right edge of the primary display: where it
// goes, how it slides in and out, and showing, hiding and toggling it.
//
// The state is process-wide (one panel per process) and lives on the event
// loop thread. installWindowPresentation must run before any other call.

#include "platform/clock.h"
#include "platform/window_facility.h"

#include <QRectF>

#include <functional>

namespace quorvane {

// Width limits of the panel; its height is always the display's visible height.
inline constexpr double kMinWindowWidth = 280;
inline constexpr double kMaxWindowWidth = 650;
inline constexpr double kDefaultWindowWidth = 400;

inline constexpr int kSlideTickMs = 16;
inline constexpr int kSlideDurationMs = 400;

// The settings a slide reads when it starts. Without mounted settings the
// panel sits on the right, slides, and hides when it loses the focus.
struct PresentationSettings {
  bool windowOnRight = true;
  bool slideAnimation = true;
  bool keepOnTop = false;
};

// `settings` is read at the start of every slide; an empty function gives
// the defaults above. The facility and the clock must outlive every slide.
void installWindowPresentation(WindowFacility& facility, Clock& clock,
                               std::function<PresentationSettings()> settings = {});
WindowFacility* windowFacility();
// Forgets `facility` when it is the installed one (its window is going away);
// later calls then find no window and do nothing.
void uninstallWindowPresentation(WindowFacility& facility);
PresentationSettings presentationSettings();

// True while the current slide runs. A superseded slide never clears it:
// only the slide of the current generation does, when it ends.
bool slideInProgress();
// Incremented by every slide, animated or not; a running animation whose
// generation is no longer current stops at its next tick.
int slideGeneration();

// The panel's rectangle on `onRight` side for `width`: glued to that side of
// the primary display's visible frame, its full height, the width cut to the
// visible width.
QRectF computeEdgeRect(const DisplayInfo& display, bool onRight, double width);
QRectF computeEdgeRect(bool onRight, double width);

// Whether a slide through `offscreen` stays off every display: false when it
// would pass over another display (then the panel appears without
// animation) or when there is no display at all.
bool slideAllowed(const QRectF& offscreen);

// The cubic Bézier timing curves of the slide, eased progress for t in 0..1.
double easeShow(double t);
double easeHide(double t);
// The panel's left edge `elapsedMs` into a slide from `from` to `to`.
double slideLeft(double from, double to, qint64 elapsedMs, bool show);

// Slides the panel in (show) or out. `done` runs once when this slide ends,
// finished or superseded.
void slideWindow(bool show, std::function<void()> done = {});
// Ends the slide under way where it stands (quitting), with its timer.
void endSlides();
// Focuses the panel when it is on screen; otherwise slides it in. A panel
// that is sliding out counts as hidden.
void showMainWindow();
void hideMainWindow();
void toggleMainWindow();

}  // namespace quorvane
