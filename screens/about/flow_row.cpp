/*
 * Lays out its children without a QLayout. arrange() does all the work: it breaks the widgets into
 * lines and returns the height, and moves them only when asked to. The size hints call it to
 * measure and resizeEvent() calls it to place, so the announced height and the real lines follow
 * the same rules.
 */
#include "screens/about/flow_row.h"

#include <QResizeEvent>

namespace quorvane {

FlowRow::FlowRow(int spacing, int runSpacing, QWidget* parent)
    : QWidget(parent), spacing_(spacing), runSpacing_(runSpacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void FlowRow::addWidget(QWidget* widget) {
  widget->setParent(this);
  widgets_.append(widget);
  // setParent() hides a widget, so it has to be shown again.
  widget->show();
  updateGeometry();
}

// Fills each line until the next widget no longer fits. With a width of 200, a spacing of 8 and
// three widgets 90 wide, two make 188 and a third would need 286, so it starts a new line. The
// lines then begin at 6 and 55.
int FlowRow::arrange(int width, bool place) const {
  // Lines of widgets in reading order, each line centred.
  QList<QList<QWidget*>> lines{{}};
  QList<int> lineWidths{0};
  for (QWidget* w : widgets_) {
    // A widget wider than the row is cut to the row's width and gets a line of its own.
    const int wWidth = std::min(w->sizeHint().width(), width);
    int& current = lineWidths.last();
    const int needed = lines.last().isEmpty() ? wWidth : current + spacing_ + wWidth;
    if (!lines.last().isEmpty() && needed > width) {
      lines.append(QList<QWidget*>());
      lineWidths.append(0);
    }
    lineWidths.last() = lines.last().isEmpty() ? wWidth : lineWidths.last() + spacing_ + wWidth;
    lines.last().append(w);
  }
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  int y = 0;
  for (int i = 0; i < lines.size(); ++i) {
    int lineHeight = 0;
    for (QWidget* w : lines[i]) lineHeight = std::max(lineHeight, w->sizeHint().height());
    if (place) {
      int x = (width - lineWidths[i]) / 2;
      for (QWidget* w : lines[i]) {
        const int wWidth = std::min(w->sizeHint().width(), width);
        // Right to left mirrors the position, so the first widget stands at the right end of its
        // line.
        const int left = rtl ? width - x - wWidth : x;
        w->setGeometry(left, y + (lineHeight - w->sizeHint().height()) / 2, wWidth, w->sizeHint().height());
        x += wWidth + spacing_;
      }
    }
    // The run spacing goes between lines only. With no widgets there is one empty line and the
    // height is 0.
    y += lineHeight + (i + 1 < lines.size() ? runSpacing_ : 0);
  }
  return y;
}

int FlowRow::heightForWidth(int width) const { return arrange(width, false); }

QSize FlowRow::sizeHint() const {
  int width = 0;
  for (QWidget* w : widgets_) width += w->sizeHint().width() + spacing_;
  // The loop adds one spacing too many; with no widgets the result would be negative, hence the
  // floor of 0.
  width = std::max(0, width - spacing_);
  return {width, arrange(width, false)};
}

// The widest single widget sets the least width at which none is cut.
QSize FlowRow::minimumSizeHint() const {
  int width = 0;
  for (QWidget* w : widgets_) width = std::max(width, w->sizeHint().width());
  return {width, heightForWidth(width)};
}

void FlowRow::resizeEvent(QResizeEvent* event) {
  arrange(event->size().width(), true);
  QWidget::resizeEvent(event);
}

}  // namespace quorvane
