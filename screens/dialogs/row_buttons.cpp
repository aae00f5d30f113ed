/*
 * Draws check boxes and radio buttons as whole rows with mark, text, hover wash and focus ring, in
 * place of the native style. Both classes share makeRow for their set-up, rowSize for their size
 * hints and paintRow for painting, and they pass different glyphs. rowSize and paintRow each work
 * out the mark and the gap from the font height, so a change of proportions has to be made in
 * both.
 */
#include "screens/dialogs/row_buttons.h"

#include "screens/common/icons.h"
#include "screens/common/screen_theme.h"

#include <QPainter>

namespace quorvane {
namespace {

template <typename Button>
void makeRow(Button* button) {
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Makes Qt repaint the row when the mouse enters or leaves; paintRow needs that to add and
  // remove the wash.
  button->setAttribute(Qt::WA_Hover);
}

QSize rowSize(const QAbstractButton* button) {
  const QFontMetrics metrics = button->fontMetrics();
  const int h = metrics.height();
  // Mark, gap, text and a little room: a font height of 16 gives 24 + 8 + text + 4 wide and 32
  // high.
  return {qRound(h * 1.5) + h / 2 + metrics.horizontalAdvance(button->text()) + 4, h * 2};
}

// The mark, then the text (wrapping is not needed: these are short), in
// the reading direction; a hover wash over the whole row.
void paintRow(QAbstractButton* button, IconGlyph glyph, bool on) {
  QPainter painter(button);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(button);
  const qreal alpha = button->isEnabled() ? 1.0 : 0.38;
  if (button->underMouse() && button->isEnabled()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(scheme.onSurface, 0.06));
    painter.drawRoundedRect(QRectF(button->rect()), 8, 8);
  }
  const QFontMetrics metrics = button->fontMetrics();
  const int h = metrics.height();
  const int mark = qRound(h * 1.5);
  const bool rtl = button->layoutDirection() == Qt::RightToLeft;
  // The mark sits 2 pixels from the leading edge: with a mark of 24 in a row 200 wide, x is 2, or
  // 174 from right to left.
  const QRect markBox(rtl ? button->width() - mark - 2 : 2, (button->height() - mark) / 2, mark, mark);
  paintIcon(painter, markBox, glyph, withAlpha(on ? scheme.primary : scheme.onSurfaceVariant, alpha));
  // The text takes what the mark leaves. In the same row, QRect::right() of the mark is 25, so the
  // text starts at 33 and is 167 wide; from right to left it covers 0 to 166.
  const QRect textBox =
      rtl ? QRect(0, 0, markBox.left() - h / 2, button->height())
          : QRect(markBox.right() + h / 2, 0, button->width() - markBox.right() - h / 2, button->height());
  painter.setPen(withAlpha(textColorOf(scheme), alpha));
  // The painter follows the widget's direction: the leading side is the
  // right one in a right-to-left layout.
  painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading,
                   metrics.elidedText(button->text(), Qt::ElideRight, textBox.width()));
  if (button->hasFocus()) {
    painter.setPen(QPen(scheme.primary, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(button->rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
}

}  // namespace

RowCheckBox::RowCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) { makeRow(this); }
QSize RowCheckBox::sizeHint() const { return rowSize(this); }
// The minimum equals the full hint, so a layout that keeps to it does not force the label to be
// elided.
QSize RowCheckBox::minimumSizeHint() const { return rowSize(this); }
void RowCheckBox::paintEvent(QPaintEvent*) {
  paintRow(this, isChecked() ? IconGlyph::CheckBox : IconGlyph::CheckBoxBlank, isChecked());
}

RowRadioButton::RowRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) { makeRow(this); }
QSize RowRadioButton::sizeHint() const { return rowSize(this); }
QSize RowRadioButton::minimumSizeHint() const { return rowSize(this); }
void RowRadioButton::paintEvent(QPaintEvent*) {
  paintRow(this, isChecked() ? IconGlyph::RadioOn : IconGlyph::RadioOff, isChecked());
}

}  // namespace quorvane
