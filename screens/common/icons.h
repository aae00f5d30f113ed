#pragma once

// The screens' icons. Each `IconGlyph` is one meaning; the one table in
// icons.cpp says which glyph of the Material Icons font draws it, or which of
// our own SVG drawings where that font has none.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace quorvane {

enum class IconGlyph {
  Drop,            // drag-over overlay
  Close,           // floating "Cancel"
  ArrowUp,         // floating "Back to top"
  Menu,            // the app menu button
  ClearClipboard,  // clear history / clear the clipboard's entry
  Settings,
  About,  // mirrored in right-to-left layouts
  KeepOnTopOn,
  KeepOnTopOff,
  Filters,
  Favourite,
  FavouriteOff,
  KindText,
  KindImage,
  KindFiles,
  Help,  // a help entry's kind
  Cut,   // a cut entry
  Copy,
  Share,
  Delete,
  BrokenImage,
  Folder,
  File,
  Search,
  Notice,
  DropDown,      // the arrow of a compact drop-down
  Check,         // the chosen item of a menu or drop-down
  LogoFallback,  // where the app logo cannot be shown
  Back,          // a page's back button; mirrored in right-to-left layouts
  // The settings, about and dialog screens.
  Language,
  Palette,
  ThemeLight,
  ThemeSystem,
  ThemeDark,
  ArrowLeft,
  ArrowRight,
  SideLeft,
  SideRight,
  Animation,
  MouseEdge,
  Notifications,
  Sound,
  PlainText,
  IgnoreImages,
  IgnoreFiles,
  HistoryLimit,
  Keyboard,
  Lock,
  Autostart,
  Feedback,
  Homepage,
  Info,
  Translate,
  CheckBox,
  CheckBoxBlank,
  RadioOn,
  RadioOff,
  OpenExternal,
  ChevronForward,
  Warning,
  Count_  // not a glyph
};

// The Material Icons font, loaded once into the application's font database.
// Empty when it could not be loaded (the icons then draw nothing).
QString iconFontFamily();
QFont iconFont(qreal pixelSize);

// The font's code point that draws `glyph`, or 0 when an SVG of ours draws it.
char32_t iconCodePoint(IconGlyph glyph);
// Whether the glyph is drawn mirrored in a right-to-left layout.
bool iconMirrorsInRtl(IconGlyph glyph);

// Draws `glyph` centred in `box` (its size the smaller side), in `color`.
void paintIcon(QPainter& painter, const QRectF& box, IconGlyph glyph, const QColor& color,
               Qt::LayoutDirection direction = Qt::LeftToRight);

// The glyph as a square pixmap of `size` logical pixels at `pixelRatio`.
QPixmap iconPixmap(IconGlyph glyph, int size, const QColor& color, qreal pixelRatio,
                   Qt::LayoutDirection direction = Qt::LeftToRight);
// An icon that renders the glyph crisply at whatever size and pixel ratio
// it is asked for; `disabled` is used for the disabled mode (the colour at
// 0.38 alpha when not given).
QIcon iconOf(IconGlyph glyph, const QColor& color, Qt::LayoutDirection direction = Qt::LeftToRight,
             QColor disabled = {});

}  // namespace quorvane
