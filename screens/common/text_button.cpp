/*
 * Paints a rounded text button with an optional icon, while QAbstractButton supplies the text, the
 * clicks and the pressed state. The setters and hover events only store state and ask for a
 * repaint; paintEvent turns it into colours. sizeHint and paintEvent use the same factors for icon
 * and gap and have to change together, or labels get cut at the preferred size.
 */
#include "screens/common/text_button.h"

#include "screens/common/screen_theme.h"

#include <QPainter>

namespace quorvane {

TextButton::TextButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the button but a click does not focus it, so no focus tint stays behind after the
  // mouse.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
}

void TextButton::setGlyph(std::optional<IconGlyph> glyph) {
  glyph_ = glyph;
  // A glyph changes sizeHint, so the layout has to ask again; colours need only the repaint.
  updateGeometry();
  update();
}

// An invalid foreground falls back to the scheme's primary at each paint, and an invalid
// background means no fill.
void TextButton::setColors(const QColor& foreground, const QColor& background) {
  foreground_ = foreground;
  background_ = background;
  update();
}

QSize TextButton::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  const int h = metrics.height();
  // At a font height of 20 a 60 wide text asks for 100; a glyph adds 28 + 10, making 138 by 52.
  int width = metrics.horizontalAdvance(text()) + 2 * h;
  if (glyph_) width += qRound(h * 1.4) + h / 2;
  return {width, qRound(h * 2.6)};
}

void TextButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TextButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void TextButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  QColor foreground = foreground_.isValid() ? foreground_ : scheme.primary;
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = qMin(box.height() / 2, 16.0);
  // A disabled button is drawn as one: its label and fill in the muted
  // onSurface of the scheme.
  if (!isEnabled()) foreground = withAlpha(scheme.onSurface, 0.38);
  if (background_.isValid()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? background_ : withAlpha(scheme.onSurface, 0.12));
    painter.drawRoundedRect(box, radius, radius);
  }
  // Laid over the fill in the foreground colour, so it shows on filled and plain buttons alike.
  if (isEnabled() && (hovered_ || isDown() || hasFocus())) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(foreground, isDown() ? 0.16 : 0.08));
    painter.drawRoundedRect(box, radius, radius);
  }
  // Icon and label centred together; the label is cut only when the
  // button is narrower than it asks to be.
  const QFontMetrics metrics = fontMetrics();
  const int h = metrics.height();
  const int iconSize = glyph_ ? qRound(h * 1.4) : 0;
  const int gap = glyph_ ? h / 2 : 0;
  // At the preferred 138 this leaves 138 - 40 + 4 - 28 - 10 = 64 for a label of 61, so nothing is
  // cut; the 4 is leeway.
  const int room = qMax(0, width() - 2 * h + 4 - iconSize - gap);
  const int label = qMin(metrics.horizontalAdvance(text()) + 1, room);
  const int start = (width() - (iconSize + gap + label)) / 2;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  QRect iconBox(start, (height() - iconSize) / 2, iconSize, iconSize);
  QRect textBox(start + iconSize + gap, 0, label, height());
  if (rtl) {
    // Mirrors the box within the button: an icon on pixels 19 to 46 of 138 moves to 138 - 46 - 1 =
    // 91, right of the label.
    iconBox.moveLeft(width() - iconBox.right() - 1);
    textBox.moveLeft(width() - textBox.right() - 1);
  }
  if (glyph_) paintIcon(painter, iconBox, *glyph_, foreground, layoutDirection());
  painter.setPen(foreground);
  painter.setFont(font());
  painter.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine,
                   metrics.elidedText(text(), Qt::ElideRight, textBox.width() + 1));
}

}  // namespace quorvane
