/*
 * Converts between sRGB and CIE LCh and picks palette tones by lightness. toLch goes from channels
 * through linear light, XYZ and Lab to hue and chroma; tone() goes the other way and lowers the
 * chroma until the colour fits sRGB. The luminance and contrast functions share only the
 * linearising step.
 */
#include "app/tonal_palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane {
namespace {

// D65 white point of sRGB.
constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;
// The two branches of labF meet at kEpsilon: kKappa * kEpsilon = 8, and (8 + 16) / 116 equals the
// cube root, 6/29.
constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;

double toLinear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
double fromLinear(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}
double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }
double labFInverse(double f) {
  const double cube = f * f * f;
  return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

struct Rgb {
  double r, g, b;  // linear, in range when 0..1
  bool inGamut() const {
    // Absorbs floating-point error, so a colour lying right on the gamut's edge is not rejected.
    constexpr double slack = 1e-9;
    return r >= -slack && r <= 1 + slack && g >= -slack && g <= 1 + slack && b >= -slack && b <= 1 + slack;
  }
};

// Undoes toLch, using the inverse matrix. Results outside 0..1 are returned unclamped, because
// inGamut relies on them to tell that a chroma is too high.
Rgb linearFromLch(double lightness, double chroma, double hueDegrees) {
  const double h = hueDegrees * std::numbers::pi / 180.0;
  const double a = chroma * std::cos(h), bb = chroma * std::sin(h);
  const double fy = (lightness + 16.0) / 116.0, fx = fy + a / 500.0, fz = fy - bb / 200.0;
  const double x = labFInverse(fx) * kWhiteX, y = labFInverse(fy) * kWhiteY, z = labFInverse(fz) * kWhiteZ;
  return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
          0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

QColor toQColor(const Rgb& rgb) {
  const auto channel = [](double linear) {
    return std::clamp(static_cast<int>(std::lround(fromLinear(std::clamp(linear, 0.0, 1.0)) * 255.0)), 0, 255);
  };
  return QColor(channel(rgb.r), channel(rgb.g), channel(rgb.b));
}

}  // namespace

Lch toLch(const QColor& color) {
  // Colours held in another model, such as HSV, are converted before their channels are read.
  const QColor rgb = color.toRgb();
  const double r = toLinear(rgb.redF()), g = toLinear(rgb.greenF()), b = toLinear(rgb.blueF());
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kWhiteX;
  const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / kWhiteY;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kWhiteZ;
  const double fx = labF(x), fy = labF(y), fz = labF(z);
  const double lightness = 116.0 * fy - 16.0, a = 500.0 * (fx - fy), bb = 200.0 * (fy - fz);
  double hue = std::atan2(bb, a) * 180.0 / std::numbers::pi;
  // atan2 gives -180..180, so -30 becomes 330.
  if (hue < 0) hue += 360.0;
  return {lightness, std::hypot(a, bb), hue};
}

TonalPalette TonalPalette::fromColor(const QColor& color) {
  const Lch lch = toLch(color);
  return TonalPalette(lch.hue, lch.chroma);
}

QColor TonalPalette::tone(double tone) const {
  tone = std::clamp(tone, 0.0, 100.0);
  if (tone <= 0.0) return QColor(0, 0, 0);
  if (tone >= 100.0) return QColor(255, 255, 255);
  // Grey is the starting answer, so there is a usable colour even if no tried chroma fits.
  Rgb best = linearFromLch(tone, 0.0, hue_);
  if (const Rgb full = linearFromLch(tone, chroma_, hue_); full.inGamut()) return toQColor(full);
  // Largest chroma that sRGB can show at this tone and hue.
  double low = 0.0, high = chroma_;
  // Halves the range, keeping low in gamut and high out of it. After 40 rounds a chroma of 100 is
  // settled to about 1e-10.
  for (int i = 0; i < 40; ++i) {
    const double mid = (low + high) / 2.0;
    const Rgb candidate = linearFromLch(tone, mid, hue_);
    if (candidate.inGamut()) {
      low = mid;
      best = candidate;
    } else {
      high = mid;
    }
  }
  return toQColor(best);
}

double relativeLuminance(const QColor& color) {
  const QColor rgb = color.toRgb();
  return 0.2126 * toLinear(rgb.redF()) + 0.7152 * toLinear(rgb.greenF()) + 0.0722 * toLinear(rgb.blueF());
}

// Argument order does not matter, as the lighter colour goes on top; the 0.05 also keeps black
// from dividing by zero.
double contrastRatio(const QColor& a, const QColor& b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace quorvane
