#include "screens/common/easing.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

double cubicEase(double x1, double y1, double x2, double y2, double t) {
  t = std::clamp(t, 0.0, 1.0);
  const auto at = [](double p1, double p2, double s) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  // Find s with x(s) = t by bisection: x is monotonic for 0 <= x1, x2 <= 1.
  double lo = 0, hi = 1, s = t;
  for (int i = 0; i < 40; ++i) {
    s = (lo + hi) / 2;
    if (at(x1, x2, s) < t) {
      lo = s;
    } else {
      hi = s;
    }
  }
  return at(y1, y2, s);
}

}  // namespace quorvane
