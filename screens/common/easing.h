#pragma once

// Cubic Bézier easing curves, as the panel's slides and the screens' fades
// and scrolls use them.

namespace quorvane {

// The eased progress at t in 0..1 of the curve through (0,0), (x1,y1),
// (x2,y2), (1,1); exactly 0 at and before the start, 1 at and after the end.
double cubicEase(double x1, double y1, double x2, double y2, double t);

}  // namespace quorvane
