#pragma once

#include <QColor>

namespace quorvane {

// Colours of one hue and chroma at any tone. Tone is CIE L* (0 black, 100
// white), so two tones far apart always contrast well, whatever the hue.
// Hue and chroma are CIE LCh(ab); where the sRGB gamut cannot hold the
// chroma at a tone, the chroma is reduced and the tone and hue are kept.
class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  static TonalPalette fromColor(const QColor& color);

  QColor tone(double tone) const;
  double hue() const { return hue_; }
  double chroma() const { return chroma_; }

 private:
  double hue_;
  double chroma_;
};

// CIE L*, hue in degrees and chroma of an sRGB colour.
struct Lch {
  double lightness;
  double chroma;
  double hue;
};
Lch toLch(const QColor& color);

// WCAG 2 relative luminance and contrast ratio (1 to 21).
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace quorvane
