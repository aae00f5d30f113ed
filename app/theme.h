#pragma once

#include <QColor>
#include <QPalette>

namespace quorvane {

// The seed used when neither a chosen primary colour nor an accent colour is
// known, and the accent colour's last fallback.
inline constexpr QRgb kDefaultSeedColor = 0xFF607D8B;
inline constexpr QRgb kFallbackAccentColor = 0xFF007AFF;

// The colour roles of one brightness, all generated from one seed colour.
// Every "on" colour is meant to be read on its partner, and the tones are
// chosen so that each pair keeps a contrast of at least 4.5:1.
struct ColorScheme {
  bool dark = false;
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary;
  QColor error, onError;
  QColor surface, onSurface, surfaceVariant, onSurfaceVariant, outline;
  QColor inverseSurface, onInverseSurface;

  friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// The seed's alpha is ignored.
ColorScheme colorSchemeFromSeed(const QColor& seed, bool dark);

// The widget palette of a scheme: window and base on the surface, text on
// it, selection in the primary colour, disabled text dimmed.
QPalette paletteFromScheme(const ColorScheme& scheme);

struct AppThemes {
  ColorScheme lightScheme, darkScheme;
  QPalette light, dark;
};
AppThemes themesFromSeed(const QColor& seed);

}  // namespace quorvane
