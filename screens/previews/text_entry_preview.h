#pragma once

// The middle of a text entry's tile: up to four lines of its preview text,
// centred, with an ellipsis where the text is cut.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace quorvane {

// How a preview text breaks into the lines a tile shows.
class TextPreviewLines {
 public:
  static constexpr int kMaxLines = 4;

  // The text with an ellipsis marked at the end of its fourth line when that
  // line ends at a hard line break and more lines follow, so that the reader
  // sees the text goes on although the line itself is not cut: the line
  // break is replaced by "…" and the break. Every other text comes back
  // unchanged. The mark only ever goes before a line-break character, so it
  // never falls inside a surrogate pair.
  static QString mark(const QString& text, const QFont& font, qreal width);

  // The lines to draw at `width`: at most four, the last cut with an
  // ellipsis when the text goes on past it. `text` is a marked text.
  static QStringList lines(const QString& text, const QFont& font, qreal width);
};

struct TextPreviewStyle {
  QFont font;
  QColor text;           // the text colour, or the help text colour for a help entry
  QColor empty;          // the "-" of an empty text (the accent colour)
  qreal linePixels = 0;  // the height of a line; the font's own spacing when 0
};

// The reading direction of a text: that of its first letter, or `fallback`
// for a text without letters (digits and signs alone).
Qt::LayoutDirection textDirectionOf(const QString& text, Qt::LayoutDirection fallback);

// One line of text in `box`, aligned exactly as `alignment` says (left is
// left, whatever the painter's or the application's direction) and laid out
// in `direction`, so that numbers and punctuation sit where that reading
// direction puts them.
void drawTextLine(QPainter& painter, const QRectF& box, const QString& text, Qt::Alignment alignment,
                  Qt::LayoutDirection direction);

class TextEntryPreview {
 public:
  // Paints the text centred in `box`: a block as wide as its longest line,
  // its lines aligned to where the text's reading direction starts
  // (`direction`, the window's, for a text without letters).
  static void paint(QPainter& painter, const QRectF& box, const QString& previewText, const TextPreviewStyle& style,
                    Qt::LayoutDirection direction);
};

}  // namespace quorvane
