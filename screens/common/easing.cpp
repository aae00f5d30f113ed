#include "screens/common/easing.h"

namespace quorvane {

double cubicEase(double x1, double y1, double x2, double y2, double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const auto at = [](double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  // x(s) is monotonic for control points inside 0..1: bisection finds the
  // parameter whose x is t, then the curve's y there is the eased value.
  double lo = 0, hi = 1;
  for (int i = 0; i < 64; ++i) {
    const double s = (lo + hi) / 2;
    if (at(x1, x2, s) < t) {
      lo = s;
    } else {
      hi = s;
    }
  }
  return at(y1, y2, (lo + hi) / 2);
}

}  // namespace quorvane
