#include "screens/previews/text_entry_preview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace quorvane {
namespace {

bool isHardBreak(QChar c) { return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; }

// The text as the layout engine wants it: line feeds as line separators,
// one character for one, so positions stay those of the text.
QString forLayout(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c == u'\n' || c == QChar::ParagraphSeparator) c = QChar::LineSeparator;
  }
  return out;
}

struct LineSpan {
  int start = 0;
  int length = 0;
};

// Lays the text out at `width` and gives the first `limit` lines.
QList<LineSpan> layLines(const QString& text, const QFont& font, qreal width, int limit) {
  QTextLayout layout(forLayout(text), font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(false);
  QList<LineSpan> spans;
  layout.beginLayout();
  while (spans.size() < limit) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max<qreal>(1, width));
    spans.append(LineSpan{line.textStart(), line.textLength()});
  }
  layout.endLayout();
  return spans;
}

}  // namespace

Qt::LayoutDirection textDirectionOf(const QString& text, Qt::LayoutDirection fallback) {
  for (const QChar c : text) {
    switch (c.direction()) {
      case QChar::DirL: return Qt::LeftToRight;
      case QChar::DirR:
      case QChar::DirAL: return Qt::RightToLeft;
      default: break;
    }
  }
  return fallback;
}

void drawTextLine(QPainter& painter, const QRectF& box, const QString& text, Qt::Alignment alignment,
                  Qt::LayoutDirection direction) {
  // The painter's direction decides the paragraph's: set it to the text's
  // own for this line, and keep the alignment from being mirrored again.
  const Qt::LayoutDirection before = painter.layoutDirection();
  painter.setLayoutDirection(direction);
  painter.drawText(box, int(alignment | Qt::AlignAbsolute) | Qt::TextSingleLine, text);
  painter.setLayoutDirection(before);
}

QString TextPreviewLines::mark(const QString& text, const QFont& font, qreal width) {
  const QList<LineSpan> spans = layLines(text, font, width, kMaxLines + 1);
  if (spans.size() <= kMaxLines) return text;
  const LineSpan& fourth = spans[kMaxLines - 1];
  const int last = fourth.start + fourth.length - 1;
  if (fourth.length <= 0 || last >= text.size() || !isHardBreak(text.at(last))) return text;
  QString marked = text;
  marked.insert(last, QChar(0x2026));
  return marked;
}

QStringList TextPreviewLines::lines(const QString& text, const QFont& font, qreal width) {
  const QList<LineSpan> spans = layLines(text, font, width, kMaxLines + 1);
  QStringList out;
  const QFontMetricsF metrics(font);
  for (int i = 0; i < std::min<int>(spans.size(), kMaxLines); ++i) {
    QString line = text.mid(spans[i].start, spans[i].length);
    while (!line.isEmpty() && isHardBreak(line.back())) line.chop(1);
    if (i == kMaxLines - 1 && spans.size() > kMaxLines) {
      // The fourth line of a longer text: the rest of its paragraph, cut to
      // fit with an ellipsis. A line ending at a hard break was marked
      // already and fits as it is.
      const int start = spans[i].start;
      int end = start;
      while (end < text.size() && !isHardBreak(text.at(end))) ++end;
      if (end > start + line.size()) line = metrics.elidedText(text.mid(start, end - start), Qt::ElideRight, width);
    }
    out.append(line);
  }
  return out;
}

void TextEntryPreview::paint(QPainter& painter, const QRectF& box, const QString& previewText,
                             const TextPreviewStyle& style, Qt::LayoutDirection direction) {
  painter.save();
  painter.setFont(style.font);
  const QFontMetricsF metrics(style.font);
  if (previewText.isEmpty()) {
    painter.setPen(style.empty);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("-"));
    painter.restore();
    return;
  }
  const QString marked = TextPreviewLines::mark(previewText, style.font, box.width());
  const QStringList lines = TextPreviewLines::lines(marked, style.font, box.width());
  qreal blockWidth = 0;
  for (const QString& line : lines) blockWidth = std::max(blockWidth, metrics.horizontalAdvance(line));
  blockWidth = std::min(blockWidth, box.width());
  const qreal lineHeight = style.linePixels > 0 ? style.linePixels : metrics.lineSpacing();
  const qreal blockHeight = lineHeight * lines.size();
  const QRectF block(box.center().x() - blockWidth / 2, box.center().y() - blockHeight / 2, blockWidth, blockHeight);
  painter.setPen(style.text);
  painter.setClipRect(box, Qt::IntersectClip);
  // Lines start where the text's own reading direction starts: English in
  // an Arabic window reads from the left, Arabic in an English one from the
  // right. A text with no letters follows the window.
  const Qt::LayoutDirection textDirection = textDirectionOf(previewText, direction);
  const Qt::Alignment align = (textDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  for (int i = 0; i < lines.size(); ++i) {
    const QRectF lineBox(block.left(), block.top() + i * lineHeight, block.width(), lineHeight);
    drawTextLine(painter, lineBox, lines[i], align, textDirection);
  }
  painter.restore();
}

}  // namespace quorvane
