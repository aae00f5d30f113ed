/*
 * Turns one seed colour into a light and a dark scheme, then into the Qt palettes that widgets
 * paint with. The seed's hue feeds five tonal palettes of differing chroma, and each scheme role
 * is one tone picked from a palette, so light and dark differ only in the tones. The widget
 * palette is built from the finished scheme alone, without going back to the seed.
 */
#include "app/theme.h"

#include "app/tonal_palette.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

ColorScheme colorSchemeFromSeed(const QColor& seed, bool dark) {
  const Lch lch = toLch(QColor(seed.red(), seed.green(), seed.blue()));
  // The floor keeps a dull seed from giving a dull primary: chroma 5 becomes 48, while 70 stays
  // 70.
  const TonalPalette primary(lch.hue, std::max(lch.chroma, 48.0));
  const TonalPalette secondary(lch.hue, 16.0);
  // The wrap keeps the hue within one turn: 330 + 60 = 390 becomes 30.
  const TonalPalette tertiary(std::fmod(lch.hue + 60.0, 360.0), 24.0);
  const TonalPalette neutral(lch.hue, 4.0);
  const TonalPalette neutralVariant(lch.hue, 8.0);
  // Fixed hue and chroma, so errors look the same whatever the seed.
  const TonalPalette error(25.0, 84.0);

  ColorScheme s;
  s.dark = dark;
  if (!dark) {
    // Tone 40 has a luminance near 0.1125, so tone 100 on it contrasts by about 1.05 / 0.1625 =
    // 6.5.
    s.primary = primary.tone(40), s.onPrimary = primary.tone(100);
    s.primaryContainer = primary.tone(90), s.onPrimaryContainer = primary.tone(10);
    s.secondary = secondary.tone(40), s.onSecondary = secondary.tone(100);
    s.secondaryContainer = secondary.tone(90), s.onSecondaryContainer = secondary.tone(10);
    s.tertiary = tertiary.tone(40), s.onTertiary = tertiary.tone(100);
    s.error = error.tone(40), s.onError = error.tone(100);
    s.surface = neutral.tone(98), s.onSurface = neutral.tone(10);
    s.surfaceVariant = neutralVariant.tone(90), s.onSurfaceVariant = neutralVariant.tone(30);
    s.outline = neutralVariant.tone(50);
    s.inverseSurface = neutral.tone(20), s.onInverseSurface = neutral.tone(95);
  } else {
    // Tone 80 against tone 20 gives about 0.617 / 0.080 = 7.7.
    s.primary = primary.tone(80), s.onPrimary = primary.tone(20);
    s.primaryContainer = primary.tone(30), s.onPrimaryContainer = primary.tone(90);
    s.secondary = secondary.tone(80), s.onSecondary = secondary.tone(20);
    s.secondaryContainer = secondary.tone(30), s.onSecondaryContainer = secondary.tone(90);
    s.tertiary = tertiary.tone(80), s.onTertiary = tertiary.tone(20);
    s.error = error.tone(80), s.onError = error.tone(20);
    s.surface = neutral.tone(6), s.onSurface = neutral.tone(90);
    s.surfaceVariant = neutralVariant.tone(30), s.onSurfaceVariant = neutralVariant.tone(80);
    s.outline = neutralVariant.tone(60);
    s.inverseSurface = neutral.tone(90), s.onInverseSurface = neutral.tone(20);
  }
  return s;
}

QPalette paletteFromScheme(const ColorScheme& s) {
  // Hue and chroma are read back from the surface, so the bevel shades below match it at other
  // tones.
  const TonalPalette neutral = TonalPalette::fromColor(s.surface);
  QPalette p;
  // Disabled gets the full set too; the dimmed entries further down overwrite part of it, so they
  // must stay after the loop.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, s.surface);
    p.setColor(group, QPalette::WindowText, s.onSurface);
    p.setColor(group, QPalette::Base, s.surface);
    p.setColor(group, QPalette::AlternateBase, s.surfaceVariant);
    p.setColor(group, QPalette::Text, s.onSurface);
    p.setColor(group, QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(group, QPalette::Button, s.surfaceVariant);
    p.setColor(group, QPalette::ButtonText, s.onSurfaceVariant);
    p.setColor(group, QPalette::BrightText, s.error);
    p.setColor(group, QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(group, QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(group, QPalette::Highlight, s.primary);
    p.setColor(group, QPalette::HighlightedText, s.onPrimary);
    p.setColor(group, QPalette::Link, s.primary);
    p.setColor(group, QPalette::LinkVisited, s.tertiary);
    // The bevel shades the style draws frames with.
    p.setColor(group, QPalette::Light, neutral.tone(s.dark ? 30 : 100));
    p.setColor(group, QPalette::Midlight, neutral.tone(s.dark ? 24 : 95));
    p.setColor(group, QPalette::Mid, s.outline);
    p.setColor(group, QPalette::Dark, neutral.tone(s.dark ? 4 : 60));
    p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
  }
  // Takes the colour by value, so the scheme's own entry stays opaque.
  const auto dimmed = [](QColor c) {
    c.setAlphaF(0.38f);
    return c;
  };
  p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed(s.onSurface));
  p.setColor(QPalette::Disabled, QPalette::Text, dimmed(s.onSurface));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed(s.onSurfaceVariant));
  // A disabled selection is a faded text colour instead of the primary, with opaque
  // surface-coloured text on it.
  p.setColor(QPalette::Disabled, QPalette::Highlight, dimmed(s.onSurface));
  p.setColor(QPalette::Disabled, QPalette::HighlightedText, s.surface);
  return p;
}

AppThemes themesFromSeed(const QColor& seed) {
  AppThemes t;
  t.lightScheme = colorSchemeFromSeed(seed, false);
  t.darkScheme = colorSchemeFromSeed(seed, true);
  t.light = paletteFromScheme(t.lightScheme);
  t.dark = paletteFromScheme(t.darkScheme);
  return t;
}

}  // namespace quorvane
