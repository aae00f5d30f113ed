#pragma once

// Named colour roles and text styles of the screens, taken from the colour
// scheme of the theme in force, so every screen uses the same role for the
// same purpose in light and dark.

#include "app/theme.h"

#include <QColor>
#include <QFont>

class QWidget;

namespace quorvane {

// The colour scheme of the theme in force. The application root publishes
// it whenever it applies a theme; before that it is the light scheme of the
// default seed. `context` is accepted for symmetry with the other helpers:
// all windows of the program share one theme.
const ColorScheme& themeColorsOf(const QWidget* context = nullptr);
void setThemeColors(const ColorScheme& scheme);

// Roles of the screens, each a fixed role of the scheme (see the .cpp).
QColor accentIconColorOf(const ColorScheme& scheme);     // favourite star, menu icons, logo fallback
QColor activeToggleColorOf(const ColorScheme& scheme);   // fill of a selected top-bar toggle
QColor inactiveIconColorOf(const ColorScheme& scheme);   // top-bar icons that are off
QColor barBackgroundColorOf(const ColorScheme& scheme);  // top bar (scaled by scroll) and page layer
QColor mutedBaseColorOf(const ColorScheme& scheme);      // base of muted texts
QColor mutedTextColorOf(const ColorScheme& scheme);      // mutedBase at 0.6 alpha: hints, footers
QColor sectionCardColorOf(const ColorScheme& scheme);    // settings section card fill
QColor sectionBorderColorOf(const ColorScheme& scheme);  // settings section card border
// Roles of the entry tiles.
QColor cardColorOf(const ColorScheme& scheme);           // an entry tile's card
QColor currentEntryColorOf(const ColorScheme& scheme);   // outline/fill marking the clipboard's entry
QColor primaryColorOf(const ColorScheme& scheme);        // folder icons, links
QColor textColorOf(const ColorScheme& scheme);           // body text
QColor secondaryTextColorOf(const ColorScheme& scheme);  // the page's secondary text (before its 0.6 alpha)
QColor helpTextColorOf(const ColorScheme& scheme);       // help entries' text
QColor accentColorOf(const ColorScheme& scheme);         // broken-image icon, cut marker
// The notice's contrasting pair.
QColor noticeBackgroundColorOf(const ColorScheme& scheme);
QColor noticeForegroundColorOf(const ColorScheme& scheme);

// `color` with its alpha replaced by `alpha` (0..1).
QColor withAlpha(QColor color, qreal alpha);

// A text style: the font (its size follows the desktop font), the colour it
// is drawn in and the line height as a factor of the font's size.
struct TextStyle {
  QFont font;
  QColor color;
  qreal lineHeight = 1.0;

  // The font's size in logical pixels.
  qreal pixelSize() const;
  // The height of one line in logical pixels: pixelSize() × lineHeight.
  qreal linePixels() const;
};

TextStyle bodyTextStyleOf(const QWidget* context = nullptr);       // tiles, page texts
TextStyle secondaryTextStyleOf(const QWidget* context = nullptr);  // paragraphs, section headings
TextStyle titleTextStyleOf(const QWidget* context = nullptr);      // the product name on the about page
TextStyle smallTextStyleOf(const QWidget* context = nullptr);      // hints

}  // namespace quorvane
