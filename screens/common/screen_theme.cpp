/*
 * Holds the one colour scheme of the process and derives the named roles and text styles from it.
 * setThemeColors overwrites the scheme, and each style function reads it when called. Styles and
 * roles are returned by value, so a caller that stores one keeps the old colours until it asks
 * again. Publishing a scheme repaints nothing by itself.
 */
#include "screens/common/screen_theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QWidget>

namespace quorvane {
namespace {

// Built on the first call, so readers get a valid scheme before one is published; setThemeColors
// writes through the returned reference.
ColorScheme& currentScheme() {
  static ColorScheme scheme = colorSchemeFromSeed(QColor::fromRgba(kDefaultSeedColor), false);
  return scheme;
}

// t runs from 0 for a to 1 for b: 0.2 and 0.8 at 0.35 give 0.41. The result is opaque whatever the
// alpha of the inputs.
QColor mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(a.redF() + t * (b.redF() - a.redF()), a.greenF() + t * (b.greenF() - a.greenF()),
                          a.blueF() + t * (b.blueF() - a.blueF()), 1.0);
}

QFont baseFontOf(const QWidget* context) { return context ? context->font() : QApplication::font(); }

QFont scaled(QFont font, qreal factor) {
  // A font has its size in pixels or in points, and pixelSize() is -1 for the latter. Scaling the
  // unit in use keeps it; pixel sizes are whole, so 15 × 0.85 becomes 13.
  if (font.pixelSize() > 0) {
    font.setPixelSize(qRound(font.pixelSize() * factor));
  } else {
    font.setPointSizeF(font.pointSizeF() * factor);
  }
  return font;
}

}  // namespace

// The reference stays bound to the shared scheme, so a holder sees a later setThemeColors; copy it
// to keep the old colours.
const ColorScheme& themeColorsOf(const QWidget*) { return currentScheme(); }

void setThemeColors(const ColorScheme& scheme) { currentScheme() = scheme; }

QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QColor accentIconColorOf(const ColorScheme& s) { return s.primary; }
QColor activeToggleColorOf(const ColorScheme& s) { return s.primaryContainer; }
QColor inactiveIconColorOf(const ColorScheme& s) { return s.onSurfaceVariant; }
QColor barBackgroundColorOf(const ColorScheme& s) { return s.surfaceVariant; }
QColor mutedBaseColorOf(const ColorScheme& s) { return s.onSurface; }
QColor mutedTextColorOf(const ColorScheme& s) { return withAlpha(mutedBaseColorOf(s), 0.6); }
// The scheme has no dedicated card or card-outline colour: both are mixed
// from the surface towards its variant and its outline.
QColor sectionCardColorOf(const ColorScheme& s) { return mix(s.surface, s.surfaceVariant, s.dark ? 0.35 : 0.45); }
QColor sectionBorderColorOf(const ColorScheme& s) { return mix(s.surface, s.outline, 0.35); }

// Takes less of the variant than sectionCardColorOf in both brightnesses, so this card stands out
// less from the surface.
QColor cardColorOf(const ColorScheme& s) { return mix(s.surface, s.surfaceVariant, s.dark ? 0.25 : 0.15); }
QColor currentEntryColorOf(const ColorScheme& s) { return s.primary; }
QColor primaryColorOf(const ColorScheme& s) { return s.primary; }
QColor textColorOf(const ColorScheme& s) { return s.onSurface; }
QColor secondaryTextColorOf(const ColorScheme& s) { return s.onSurfaceVariant; }
QColor helpTextColorOf(const ColorScheme& s) { return s.onSurfaceVariant; }
QColor accentColorOf(const ColorScheme& s) { return s.tertiary; }
QColor noticeBackgroundColorOf(const ColorScheme& s) { return s.inverseSurface; }
QColor noticeForegroundColorOf(const ColorScheme& s) { return s.onInverseSurface; }

qreal TextStyle::pixelSize() const {
  // Fonts sized in points fall through to the conversion: 9 pt gives 12 pixels, and at a line
  // height of 1.4 a line of 16.8.
  if (font.pixelSize() > 0) return font.pixelSize();
  // Points to logical pixels at the desktop's 96 dpi logical resolution.
  return font.pointSizeF() * 96.0 / 72.0;
}

qreal TextStyle::linePixels() const { return pixelSize() * lineHeight; }

TextStyle bodyTextStyleOf(const QWidget* context) {
  return {baseFontOf(context), textColorOf(themeColorsOf(context)), 1.4};
}

TextStyle secondaryTextStyleOf(const QWidget* context) {
  return {baseFontOf(context), secondaryTextColorOf(themeColorsOf(context)), 1.4};
}

TextStyle titleTextStyleOf(const QWidget* context) {
  QFont font = scaled(baseFontOf(context), 1.6);
  font.setWeight(QFont::DemiBold);
  return {font, textColorOf(themeColorsOf(context)), 1.25};
}

TextStyle smallTextStyleOf(const QWidget* context) {
  return {scaled(baseFontOf(context), 0.85), mutedTextColorOf(themeColorsOf(context)), 1.3};
}

}  // namespace quorvane
