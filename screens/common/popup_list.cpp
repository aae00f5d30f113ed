/*
 * Paints and drives a list whose rows are not widgets. sizeHint, rowAt and paintEvent each derive
 * the rows from rowHeight and the constants below, so a change to the geometry has to reach all of
 * them. Pointer and keyboard share current_, the highlighted row, with -1 for none. Both end in
 * choose, which only emits the item's key; closing the list is up to the receiver. The selected
 * key is set once in the constructor and decides the check mark and the starting row.
 */
#include "screens/common/popup_list.h"

#include "screens/common/screen_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {
namespace {

constexpr int kShadow = 6;    // room around the card for its shadow
constexpr int kVertical = 6;  // padding above the first and below the last row
constexpr int kHorizontal = 12;

}  // namespace

PopupList::PopupList(QList<PopupItem> items, std::optional<int> selectedKey, int width, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selectedKey_(selectedKey), width_(width) {
  // Without tracking, moves arrive only while a button is held and the highlight would not follow
  // the pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Leaves the shadow margin and the corners outside the card see-through.
  setAttribute(Qt::WA_TranslucentBackground);
  for (int i = 0; i < items_.size(); ++i) {
    // An unknown key leaves current_ at -1; if several items share the key, the last one becomes
    // current.
    if (selectedKey_ && items_[i].key == *selectedKey_) current_ = i;
  }
}

int PopupList::rowHeight() const { return qRound(fontMetrics().height() * 2.2); }

QSize PopupList::sizeHint() const {
  int width = width_;
  if (width <= 0) {
    const QFontMetrics metrics = fontMetrics();
    for (const PopupItem& item : items_) width = qMax(width, metrics.horizontalAdvance(item.label));
    // With a font height of 20, a longest label of 80, icons and a selection this gives 80 + 24 +
    // 40 + 40 = 184, then 204 with the slack and 216 with the shadow. The two 40s cover what
    // paintEvent sets aside, 25 + 15 for the icon and 25 + 10 for the check.
    width += 2 * kHorizontal +
             (std::any_of(items_.begin(), items_.end(), [](const PopupItem& i) { return i.icon.has_value(); })
                  ? metrics.height() * 2
                  : 0);
    width += selectedKey_ ? metrics.height() * 2 : 0;
    // A little slack against rounding, and never a sliver of a menu.
    width = qMax(width + metrics.height(), metrics.height() * 10);
  }
  return {width + 2 * kShadow, static_cast<int>(items_.size()) * rowHeight() + 2 * kVertical + 2 * kShadow};
}

int PopupList::rowAt(const QPoint& pos) const {
  const int y = pos.y() - kShadow - kVertical;
  // A negative y has to be caught before the division, which rounds towards zero and would turn
  // the padding above the first row into row 0.
  if (y < 0 || pos.x() < kShadow || pos.x() > width() - kShadow) return -1;
  const int row = y / rowHeight();
  return row < items_.size() ? row : -1;
}

void PopupList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
  // A soft shadow: a few widening translucent outlines under the card.
  for (int i = kShadow; i > 0; --i) {
    painter.setPen(Qt::NoPen);
    // The passes are filled, not outlined, and run from the widest to the narrowest, so their
    // faint alpha adds up towards the card. The rectangle sits 2 pixels lower to make the light
    // seem to come from above.
    painter.setBrush(QColor(0, 0, 0, scheme.dark ? 18 : 9));
    painter.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), kRadius + i, kRadius + i);
  }
  // Raised above the page: a lighter card in the dark, with a clear edge.
  painter.setBrush(scheme.dark ? scheme.surfaceVariant : scheme.surface);
  painter.setPen(QPen(withAlpha(scheme.outline, scheme.dark ? 0.7 : 0.35), 1));
  painter.drawRoundedRect(card, kRadius, kRadius);

  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QFontMetrics metrics = fontMetrics();
  const int iconSize = qRound(metrics.height() * 1.25);
  const bool anyIcon = std::any_of(items_.begin(), items_.end(), [](const PopupItem& i) { return i.icon.has_value(); });
  for (int row = 0; row < items_.size(); ++row) {
    const PopupItem& item = items_[row];
    const QRect line(kShadow, kShadow + kVertical + row * rowHeight(), width() - 2 * kShadow, rowHeight());
    // current_ may rest on a disabled row, from the pointer or the initial selection; such a row
    // gets no highlight.
    if (row == current_ && item.enabled) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(withAlpha(scheme.primary, 0.12));
      painter.drawRect(line);
    }
    QRect text = line.adjusted(kHorizontal, 0, -kHorizontal, 0);
    QColor textColor = textColorOf(scheme);
    if (!item.enabled) textColor = withAlpha(textColor, 0.38);
    // One item with an icon indents every row, so the labels stay aligned.
    if (anyIcon) {
      // The + 1 is there because QRect::right() is the last pixel inside: for a right edge of 117
      // and a size of 25 the box starts at 93 and ends on 117.
      const QRect iconBox(rtl ? text.right() - iconSize + 1 : text.left(), line.center().y() - iconSize / 2, iconSize,
                          iconSize);
      if (item.icon) {
        QColor color = item.iconColor.isValid() ? item.iconColor : textColor;
        // withAlpha replaces the alpha, so a text colour already faded above is not faded twice.
        if (!item.enabled) color = withAlpha(color, 0.38);
        paintIcon(painter, iconBox, *item.icon, color, layoutDirection());
      }
      const int room = iconSize + metrics.height() * 3 / 4;
      text = rtl ? text.adjusted(0, 0, -room, 0) : text.adjusted(room, 0, 0, 0);
    }
    // Room for the check is kept on every row, so labels are cut at the same place whether
    // selected or not.
    if (selectedKey_) {
      const QRect check(rtl ? text.left() : text.right() - iconSize + 1, line.center().y() - iconSize / 2, iconSize,
                        iconSize);
      if (item.key == *selectedKey_) paintIcon(painter, check, IconGlyph::Check, scheme.primary, layoutDirection());
      const int room = iconSize + metrics.height() / 2;
      text = rtl ? text.adjusted(room, 0, 0, 0) : text.adjusted(0, 0, -room, 0);
    }
    painter.setPen(textColor);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     metrics.elidedText(item.label, Qt::ElideRight, text.width()));
  }
}

void PopupList::mouseMoveEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  if (row != current_) {
    current_ = row;
    update();
  }
  const bool clickable = row >= 0 && items_[row].enabled;
  setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The test is half the list's width, not whether the label was really cut: in a list 216 wide,
  // labels over 108 get the tooltip.
  setToolTip(row >= 0 && fontMetrics().horizontalAdvance(items_[row].label) > width() / 2 ? items_[row].label
                                                                                          : QString());
}

void PopupList::leaveEvent(QEvent*) {
  // With no current row, Return picks nothing and Down starts again at the first row.
  current_ = -1;
  update();
}

void PopupList::mouseReleaseEvent(QMouseEvent* event) {
  // The row under the release counts, even if the press began on another one.
  if (event->button() == Qt::LeftButton) choose(rowAt(event->position().toPoint()));
}

void PopupList::moveCurrent(int step) {
  if (items_.isEmpty()) return;
  int row = current_;
  for (int n = 0; n < items_.size(); ++n) {
    // Adding the size keeps the sum from going negative and wraps at both ends: of four rows, 3
    // goes down to (3 + 1 + 4) % 4 = 0 and 0 goes up to 3. Disabled rows are skipped; if all are
    // disabled the loop stops after one round on a row that choose refuses.
    row = (row + step + static_cast<int>(items_.size())) % static_cast<int>(items_.size());
    if (row < 0) row = 0;
    if (items_[row].enabled) break;
  }
  current_ = row;
  update();
}

void PopupList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Down: moveCurrent(1); break;
    case Qt::Key_Up: moveCurrent(-1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: choose(current_); break;
    // Returns before accept(), so keys the list does not use can travel on to the parent.
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void PopupList::choose(int row) {
  // Callers pass the row unchecked, so -1 from rowAt or from an unset current_ ends here.
  if (row < 0 || row >= items_.size() || !items_[row].enabled) return;
  emit chosen(items_[row].key);
}

}  // namespace quorvane
