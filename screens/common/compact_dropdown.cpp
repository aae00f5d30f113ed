/*
 * A button that shows the label of the current key, or a hint when there is none, and opens a
 * PopupList through the window's OverlayHost. A pick in the list closes the popup and is emitted
 * as chosen. The button does not change its own value then, so the owner has to call setValue()
 * for the new label to appear.
 */
#include "screens/common/compact_dropdown.h"

#include "screens/common/icons.h"
#include "screens/common/overlay_host.h"
#include "screens/common/popup_list.h"
#include "screens/common/screen_theme.h"
#include "screens/common/window_metrics.h"

#include <QPainter>

namespace quorvane {

CompactDropdown::CompactDropdown(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  // Only the Tab key gives focus, so a mouse click does not leave the focus tint behind.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, &CompactDropdown::openList);
}

void CompactDropdown::setHint(const QString& hint) {
  hint_ = hint;
  update();
}

void CompactDropdown::setItems(Items items) {
  items_ = std::move(items);
  update();
}

void CompactDropdown::setValue(std::optional<int> value) {
  value_ = value;
  update();
}

// The label width is part of sizeHint(), so a change has to reach the parent layout as well as the
// screen.
void CompactDropdown::setLabelWidth(int width) {
  if (labelWidth_ == width) return;
  labelWidth_ = width;
  updateGeometry();
  update();
}

// A key that matches no item falls back to the hint. If keys repeat, the first match wins.
QString CompactDropdown::shownText() const {
  if (value_) {
    for (const auto& [key, label] : items_) {
      if (key == *value_) return label;
    }
  }
  return hint_;
}

int CompactDropdown::arrowSize() const { return qRound(fontMetrics().height() * 1.4); }

QSize CompactDropdown::sizeHint() const {
  const int h = qRound(fontMetrics().height() * 2.2);
  // The last term covers the half-height padding on both sides. With a font height of 20 and a
  // label width of 100, the hint is 148 by 44.
  return {labelWidth_ + arrowSize() + fontMetrics().height(), h};
}

void CompactDropdown::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void CompactDropdown::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void CompactDropdown::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  // The half-pixel inset keeps the one-pixel outline inside the widget and on whole pixels.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool selected = value_.has_value();
  painter.setPen(selected ? Qt::NoPen : QPen(withAlpha(scheme.outline, scheme.dark ? 0.8 : 0.5), 1));
  painter.setBrush(selected ? activeToggleColorOf(scheme) : QColor(Qt::transparent));
  painter.drawRoundedRect(box, kRadius, kRadius);
  // A translucent second coat over the box, stronger while pressed.
  if (hovered_ || isDown() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(textColorOf(scheme), isDown() ? 0.16 : 0.08));
    painter.drawRoundedRect(box, kRadius, kRadius);
  }
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int pad = fontMetrics().height() / 2;
  const int arrow = arrowSize();
  const QRect arrowBox(rtl ? pad : width() - pad - arrow, (height() - arrow) / 2, arrow, arrow);
  const QColor color = selected ? scheme.onPrimaryContainer : inactiveIconColorOf(scheme);
  paintIcon(painter, arrowBox, IconGlyph::DropDown, color, layoutDirection());
  // The text gets what the arrow and padding leave. At the hinted width of 148 with a font height
  // of 20, the arrow starts at 110 and the text runs from 10 to 110, exactly the label width.
  // QRect::right() is the last pixel inside, hence the added 1 when mirrored.
  const QRect text = rtl ? QRect(arrowBox.right() + 1, 0, width() - arrowBox.right() - 1 - pad, height())
                         : QRect(pad, 0, arrowBox.left() - pad, height());
  painter.setPen(color);
  painter.setFont(font());
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                   fontMetrics().elidedText(shownText(), Qt::ElideRight, text.width()));
}

void CompactDropdown::openList() {
  // Emitted before items_ and value_ are read, so a directly connected listener can still update
  // them for this opening.
  emit aboutToOpen();
  QList<PopupItem> items;
  for (const auto& [key, label] : items_) items.push_back({.key = key, .label = label});
  // As wide as the button at least, wider for long labels, never past the window.
  const int natural = PopupList(items, value_).sizeHint().width();
  // The inner qMax keeps the upper bound from falling below the lower one in a narrow window. For
  // a button of 148, a window of 400 and a natural width of 500, the bound gives 384 and the list
  // is passed 372.
  const int width = qBound(this->width(), natural, qMax(this->width(), windowWidthOf(this) - 16)) - 12;
  auto* list = new PopupList(std::move(items), value_, width);
  list->setFont(font());
  list->setLayoutDirection(layoutDirection());
  OverlayHost* host = OverlayHost::of(this);
  connect(list, &PopupList::chosen, this, [this, host](int key) {
    // The popup is closed first, so listeners to chosen run after the close request.
    host->closePopup();
    emit chosen(key);
  });
  host->showPopup(list, this);
}

}  // namespace quorvane
