/*
 * Builds the parts of a settings screen: a section paints a card and stacks rows on it, and a row
 * sets an icon, a wrapping label and a subtitle beside a trailing control. Switches and segmented
 * toggles do not change their own state on a click: they emit a request, and the new state shows
 * once the caller sets it. Most colours are looked up from the theme while painting; labels and
 * row icons store theirs instead, so they fetch them again when the palette changes.
 */
#include "screens/settings/setting_rows.h"

#include "screens/common/screen_theme.h"
#include "screens/common/window_metrics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvane {
namespace {

constexpr int kIconSize = 24;
constexpr qreal kCardRadius = 15;
// Counted in both the section's layout margins and its painted card; the two must agree or the
// rows no longer sit evenly inside the card.
constexpr int kCardGapBelow = 10;
constexpr int kShadowSpread = 3;

// The segment of a segmented toggle: an icon and maybe a label, filled
// while selected.
class SegmentButton : public QAbstractButton {
 public:
  SegmentButton(IconGlyph glyph, const QString& label, QWidget* parent = nullptr)
      : QAbstractButton(parent), glyph_(glyph), label_(label) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  void setSelected(bool selected) {
    // Selection is this flag, not the button's checked state, so a click alone leaves it as it
    // was. The description tells assistive tools what the fill tells the eye.
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
  }
  bool isSelected() const { return selected_; }
  // Without its label, the icon alone (its tooltip still names it).
  void setCompact(bool compact) {
    setText(compact ? QString() : label_);
    updateGeometry();
  }
  QString label() const { return label_; }

  // At font height 16 the icon is 20 wide, so a button without text is 20 + 16 = 36 wide; a
  // 40-pixel label adds 40 + 8 and gives 84. paintEvent and SegmentedToggle::fullSizeHint repeat
  // these sums, so change them together.
  QSize sizeHint() const override {
    const QFontMetrics metrics = fontMetrics();
    const int h = metrics.height();
    const int icon = qRound(h * 1.25);
    int width = icon + h;
    if (!text().isEmpty()) width += metrics.horizontalAdvance(text()) + h / 2;
    return {width, qRound(h * 2.2)};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& scheme = themeColorsOf(this);
    // The inset keeps the 1.5-pixel focus ring inside the widget, where it is not clipped.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal radius = box.height() / 2;
    QColor content = scheme.onSurfaceVariant;
    if (selected_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(scheme.primaryContainer);
      painter.drawRoundedRect(box, radius, radius);
      content = scheme.onPrimaryContainer;
    } else if (underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(withAlpha(scheme.onSurface, 0.08));
      painter.drawRoundedRect(box, radius, radius);
    }
    if (hasFocus()) {
      painter.setPen(QPen(scheme.primary, 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(box, radius, radius);
    }
    const QFontMetrics metrics = fontMetrics();
    const int h = metrics.height();
    const int icon = qRound(h * 1.25);
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + h / 2;
    const int total = icon + textWidth;
    // Icon first in the reading direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = (width() - total) / 2;
    // With the sizes worked out in sizeHint, x is 8: left to right the icon takes 8 to 28 and the
    // text 36 to 76; right to left the text takes 8 to 48 and the icon 56 to 76.
    const QRectF iconBox(rtl ? x + textWidth : x, (height() - icon) / 2.0, icon, icon);
    paintIcon(painter, iconBox, glyph_, content, layoutDirection());
    if (!text().isEmpty()) {
      painter.setPen(content);
      // The box is just as wide as the text, so it does not matter which side the alignment below
      // picks.
      const QRectF textBox(rtl ? x : x + icon + h / 2, 0, textWidth - h / 2, height());
      painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
  }

 private:
  IconGlyph glyph_;
  // Kept apart from text(), which setCompact empties, so that the label can come back and still be
  // measured meanwhile.
  QString label_;
  bool selected_ = false;
};

}  // namespace

// --- RoleLabel -------------------------------------------------------------

RoleLabel::RoleLabel(const QString& text, Role role, QWidget* parent) : QLabel(text, parent), role_(role) {
  // Texts are shown literally: a "<" in one does not start markup.
  setTextFormat(Qt::PlainText);
  applyRole();
  alignToLayout();
}

void RoleLabel::alignToLayout() {
  // A label that was centred stays centred in either direction.
  if (alignment() & Qt::AlignHCenter) return;
  const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
  // The side is already chosen for the direction; without AlignAbsolute the label would mirror it
  // again and put right-to-left text on the left. The vertical alignment is carried over.
  setAlignment(Qt::AlignAbsolute | side | (alignment() & Qt::AlignVertical_Mask));
}

void RoleLabel::setRole(Role role) {
  role_ = role;
  applyRole();
}

void RoleLabel::applyRole() {
  // setPalette below sends a PaletteChange, which changeEvent answers by calling this method
  // again; the flag ends that recursion.
  if (applying_) return;
  applying_ = true;
  const ColorScheme& scheme = themeColorsOf(this);
  QColor color;
  switch (role_) {
    case Role::Text: color = textColorOf(scheme); break;
    case Role::Muted: color = mutedTextColorOf(scheme); break;
    case Role::Secondary: color = secondaryTextStyleOf(this).color; break;
  }
  QPalette p = palette();
  p.setColor(QPalette::Active, QPalette::WindowText, color);
  p.setColor(QPalette::Inactive, QPalette::WindowText, color);
  // A disabled label fades by itself through its palette group, with no call from the row.
  p.setColor(QPalette::Disabled, QPalette::WindowText, withAlpha(color, 0.38));
  setPalette(p);
  applying_ = false;
}

void RoleLabel::changeEvent(QEvent* event) {
  // The theme came in through the application palette: take the role's new
  // colour from the scheme now in force.
  if (event->type() == QEvent::PaletteChange) applyRole();
  // A text that starts the line starts it on the layout's side, also when
  // it has no direction of its own (digits, a version).
  if (event->type() == QEvent::LayoutDirectionChange) alignToLayout();
  QLabel::changeEvent(event);
}

// --- GlyphView ----------------------------------------------------------------

GlyphView::GlyphView(IconGlyph glyph, int size, QWidget* parent) : QWidget(parent), glyph_(glyph), size_(size) {
  setFixedSize(size, size);
}

// The view keeps the colour it is given and does not look at the theme, so its owner must call
// this again when the theme or the enabled state changes.
void GlyphView::setGlyph(IconGlyph glyph, const QColor& color) {
  glyph_ = glyph;
  color_ = color;
  update();
}

void GlyphView::paintEvent(QPaintEvent*) {
  // Painted, not a pixmap: sharp at the pixel ratio of the screen it is on.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintIcon(painter, QRectF(rect()), glyph_, color_, layoutDirection());
}

// --- SwitchControl ----------------------------------------------------------

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Asks for the opposite of what is shown. on_ stays as it is until setOn, so a change that is
  // refused leaves the switch showing the true state.
  connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!on_); });
}

// Emits nothing, so showing a state cannot be mistaken for the user asking for it.
void SwitchControl::setOn(bool on) {
  on_ = on;
  setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
  update();
}

QSize SwitchControl::sizeHint() const {
  const int h = fontMetrics().height();
  // At font height 15 this is 39 by 24; paintEvent then draws a 37 by 22 track, with a thumb 14
  // across when on and 10 when off.
  return {qRound(h * 2.6), qRound(h * 1.6)};
}

void SwitchControl::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SwitchControl::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SwitchControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  const qreal alpha = isEnabled() ? 1.0 : 0.38;
  const QSize hint = sizeHint();
  const QRectF track(QPointF((width() - hint.width()) / 2.0 + 1, (height() - hint.height()) / 2.0 + 1),
                     QSizeF(hint.width() - 2, hint.height() - 2));
  const qreal radius = track.height() / 2;
  painter.setPen(on_ ? Qt::NoPen : QPen(withAlpha(scheme.outline, alpha), 1.5));
  painter.setBrush(on_ ? withAlpha(scheme.primary, alpha) : withAlpha(scheme.surfaceVariant, alpha));
  painter.drawRoundedRect(track, radius, radius);
  const qreal thumb = on_ ? track.height() - 8 : track.height() - 12;
  // On is towards the end of the reading direction.
  const bool atRight = on_ != (layoutDirection() == Qt::RightToLeft);
  const qreal cx = atRight ? track.right() - radius : track.left() + radius;
  painter.setPen(Qt::NoPen);
  if (hovered_ && isEnabled()) {
    painter.setBrush(withAlpha(on_ ? scheme.primary : scheme.onSurface, 0.12));
    painter.drawEllipse(QPointF(cx, track.center().y()), radius + 2, radius + 2);
  }
  painter.setBrush(on_ ? withAlpha(scheme.onPrimary, alpha) : withAlpha(scheme.outline, alpha));
  painter.drawEllipse(QPointF(cx, track.center().y()), thumb / 2, thumb / 2);
  if (hasFocus()) {
    painter.setPen(QPen(scheme.primary, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
  }
}

// --- SegmentedToggle --------------------------------------------------------

SegmentedToggle::SegmentedToggle(const QList<Segment>& segments, bool physicalOrder, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  // The window's sides are where they are: the left segment stays on the
  // left, and so comes first in a left-to-right reading and the right one
  // first in a right-to-left reading.
  if (physicalOrder) setLayoutDirection(Qt::LeftToRight);
  for (int i = 0; i < segments.size(); ++i) {
    // Made without a parent; adding it to the layout makes it a child of this widget.
    auto* button = new SegmentButton(segments[i].glyph, segments[i].label);
    button->setToolTip(segments[i].tooltip);
    // The tooltip is the accessible name because the label can be empty, or be dropped in compact
    // mode.
    button->setAccessibleName(segments[i].tooltip);
    // Reports the segment's place in `segments` and selects nothing; the caller answers with
    // setSelected, which counts the same way.
    connect(button, &QAbstractButton::clicked, this, [this, i] { emit segmentPressed(i); });
    layout->addWidget(button);
    buttons_.append(button);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedToggle::paintEvent(QPaintEvent*) {
  // The track the segments sit in.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(withAlpha(scheme.outline, 0.5), 1));
  painter.setBrush(withAlpha(scheme.onSurface, 0.04));
  painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
}

void SegmentedToggle::setCompact(bool compact) {
  // SettingRow calls this at every resize; stopping here when nothing changes avoids asking for a
  // new layout each time.
  if (compact == compact_) return;
  compact_ = compact;
  // The cast holds because the constructor puts only SegmentButton objects in the list.
  for (QAbstractButton* b : buttons_) static_cast<SegmentButton*>(b)->setCompact(compact);
  updateGeometry();
}

// The width with all labels shown, also while they are hidden: in compact mode each label's width
// and half a text height are added back. With two buttons that are 84 wide in full and 36 compact,
// the answer is 4 + 168 = 172 in both modes, so a row deciding by it does not flip back and forth.
QSize SegmentedToggle::fullSizeHint() const {
  int width = layout()->contentsMargins().left() + layout()->contentsMargins().right();
  int height = 0;
  for (QAbstractButton* b : buttons_) {
    const QFontMetrics metrics = b->fontMetrics();
    const QString label = static_cast<SegmentButton*>(b)->label();
    const QSize hint = b->sizeHint();
    width +=
        hint.width() + (compact_ && !label.isEmpty() ? metrics.horizontalAdvance(label) + metrics.height() / 2 : 0);
    height = std::max(height, hint.height());
  }
  return {width, height};
}

void SegmentedToggle::setSelected(int index) {
  selected_ = index;
  // An index that matches no button, such as -1, leaves none selected.
  for (int i = 0; i < buttons_.size(); ++i) static_cast<SegmentButton*>(buttons_[i])->setSelected(i == index);
}

// --- SettingRow -------------------------------------------------------------

SettingRow::SettingRow(IconGlyph glyph, const QString& label, QWidget* parent)
    : QWidget(parent),
      glyph_(glyph),
      icon_(new GlyphView(glyph, kIconSize)),
      label_(new RoleLabel(label)),
      subtitle_(new RoleLabel({}, RoleLabel::Role::Muted)),
      layout_(new QHBoxLayout(this)) {
  setAttribute(Qt::WA_Hover);
  layout_->setContentsMargins(16, 8, 12, 8);
  layout_->setSpacing(14);
  icon_->setFixedSize(kIconSize, kIconSize);
  layout_->addWidget(icon_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  label_->setWordWrap(true);
  subtitle_->setWordWrap(true);
  // Hidden until it has a text, so that it takes no height and the label stays level with the
  // icon.
  subtitle_->hide();
  texts->addWidget(label_);
  texts->addWidget(subtitle_);
  // The texts take the width that the icon and the trailing control leave.
  layout_->addLayout(texts, 1);
  updateIcon();
}

void SettingRow::setGlyph(IconGlyph glyph) {
  glyph_ = glyph;
  updateIcon();
}

// Takes a function rather than a colour, so that updateIcon can ask it again with the new scheme
// after a theme change. Without one the icon has the scheme's onSurfaceVariant colour.
void SettingRow::setIconColorRole(std::function<QColor(const ColorScheme&)> role) {
  iconColorRole_ = std::move(role);
  updateIcon();
}

void SettingRow::updateIcon() {
  const ColorScheme& scheme = themeColorsOf(this);
  QColor color = iconColorRole_ ? iconColorRole_(scheme) : scheme.onSurfaceVariant;
  if (!isEnabled()) color = withAlpha(color, 0.38);
  icon_->setGlyph(glyph_, color);
}

void SettingRow::setSubtitle(const QString& subtitle) {
  subtitle_->setText(subtitle);
  subtitle_->setVisible(!subtitle.isEmpty());
}

// Call it once per row: a second widget would be added beside the first, while resizeEvent looks
// only at the latest.
void SettingRow::setTrailing(QWidget* trailing) {
  trailing_ = trailing;
  layout_->addWidget(trailing, 0, Qt::AlignVCenter);
}

// An empty action makes the row inert: no hand cursor, no tab stop, no hover fill, and presses and
// keys pass on to the base class.
void SettingRow::setAction(std::function<void()> action) {
  action_ = std::move(action);
  setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(action_ ? Qt::TabFocus : Qt::NoFocus);
}

void SettingRow::setRowEnabled(bool enabled) {
  setEnabled(enabled);
  updateIcon();
}

QString SettingRow::label() const { return label_->text(); }
QString SettingRow::subtitle() const { return subtitle_->text(); }

// Mouse and keyboard both come through here, so a disabled row or one without an action does
// nothing either way.
void SettingRow::activate() {
  if (action_ && isEnabled()) action_();
}

QSize SettingRow::minimumSizeHint() const {
  // The label wraps; the row never asks for the width of its whole text.
  QSize hint = QWidget::minimumSizeHint();
  hint.setWidth(std::min(hint.width(), 200));
  return hint;
}

void SettingRow::resizeEvent(QResizeEvent* event) {
  // A long label in a narrow panel: the segments drop their labels before
  // the row's own label is squeezed.
  if (auto* segments = qobject_cast<SegmentedToggle*>(trailing_)) {
    const QMargins m = layout_->contentsMargins();
    // What is left for the label if the segments keep theirs. A 360-pixel row with 172-pixel
    // segments leaves 360 - 16 - 12 - 24 - 28 - 172 = 108.
    const int room = event->size().width() - m.left() - m.right() - kIconSize - 2 * layout_->spacing() -
                     segments->fullSizeHint().width();
    // The label needs the room of its first word at least, and of its whole
    // text when that is short.
    const QString text = label_->text();
    // Twelve average characters stand for the first word. At 7 pixels each a long label needs 84:
    // the 108 pixels above are enough, but a 320-pixel row leaves 68 and the segments turn
    // compact.
    const int need = std::min(fontMetrics().horizontalAdvance(text), fontMetrics().averageCharWidth() * 12);
    segments->setCompact(room < need);
  }
  QWidget::resizeEvent(event);
}

void SettingRow::paintEvent(QPaintEvent*) {
  if (!action_ || !isEnabled() || !(hovered_ || hasFocus())) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(scheme.onSurface, pressed_ ? 0.12 : 0.06));
  painter.drawRect(rect());
}

void SettingRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && action_) {
    pressed_ = true;
    update();
    // Accepting the press keeps it from the parent and brings the matching release to this row.
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void SettingRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pressed_) {
    // Cleared before the action runs, so that the row is no longer pressed whatever the action
    // does.
    pressed_ = false;
    update();
    // Dragging off the row before letting go cancels the click.
    if (rect().contains(event->position().toPoint())) activate();
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void SettingRow::keyPressEvent(QKeyEvent* event) {
  if (action_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    activate();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SettingRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void SettingRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  // A press ends when the pointer leaves, so a later release is not taken for a click.
  pressed_ = false;
  update();
  QWidget::leaveEvent(event);
}

void SettingRow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange ||
      event->type() == QEvent::LayoutDirectionChange) {
    // The icon's view holds a finished colour, faded when disabled, so it has to be worked out
    // again here.
    updateIcon();
  }
  QWidget::changeEvent(event);
}

// --- SettingSwitchRow -------------------------------------------------------

SettingSwitchRow::SettingSwitchRow(IconGlyph glyph, const QString& label, QWidget* parent)
    : SettingRow(glyph, label, parent), switch_(new SwitchControl) {
  switch_->setAccessibleName(label);
  setTrailing(switch_);
  connect(switch_, &SwitchControl::toggleRequested, this, [this](bool wanted) {
    if (change_) change_(wanted);
  });
}

// Sets the state and the way to change it together. Without a `change` function the row is
// read-only: it still shows the value, but the switch and the row are disabled and a click does
// nothing.
void SettingSwitchRow::setValue(bool on, std::function<void(bool)> change) {
  change_ = std::move(change);
  switch_->setOn(on);
  const bool enabled = static_cast<bool>(change_);
  // Set on the switch as well as on the row: a child disabled on its own stays disabled when its
  // parent is enabled again.
  switch_->setEnabled(enabled);
  setRowEnabled(enabled);
  if (enabled) {
    // Reads the switch when the row is clicked, not now, so the request is the opposite of what is
    // shown then, just as a click on the switch itself asks.
    setAction([this] { change_(!switch_->isOn()); });
  } else {
    setAction({});
  }
}

// --- ColorSwatch ------------------------------------------------------------

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) { setFixedSize(48, 48); }

void ColorSwatch::setColors(const QColor& color, const QColor& ring) {
  color_ = color;
  ring_ = ring;
  update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  // A 24-pixel disc of the colour inside a ring of the second colour.
  painter.setPen(Qt::NoPen);
  // The ring is a full disc of radius 16; the colour's disc of radius 12 covers its middle and
  // leaves 4 pixels showing.
  painter.setBrush(ring_);
  painter.drawEllipse(centre, 16, 16);
  painter.setBrush(color_);
  painter.drawEllipse(centre, 12, 12);
}

// --- SettingsSection --------------------------------------------------------

SettingsSection::SettingsSection(const QString& heading, QWidget* parent)
    : QWidget(parent), heading_(new RoleLabel(heading, RoleLabel::Role::Secondary)), rows_(new QVBoxLayout) {
  auto* layout = new QVBoxLayout(this);
  // Room for the card's shadow around it and the gap below it.
  layout->setContentsMargins(kShadowSpread, 15 + kShadowSpread, kShadowSpread, 15 + kShadowSpread + kCardGapBelow);
  layout->setSpacing(10);
  // RoleLabel takes only the colour from its role, so the font is set here.
  heading_->setFont(secondaryTextStyleOf(this).font);
  heading_->setWordWrap(true);
  // The layout's side margins hold only the shadow, so that rows and their hover fill reach the
  // card's sides; the heading brings its own inset.
  heading_->setContentsMargins(15, 0, 15, 0);
  heading_->setVisible(!heading.isEmpty());
  layout->addWidget(heading_);
  rows_->setSpacing(0);
  rows_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(rows_);
}

void SettingsSection::addRow(QWidget* row) { rows_->addWidget(row); }

void SettingsSection::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  const QRectF card =
      QRectF(rect()).adjusted(kShadowSpread, kShadowSpread, -kShadowSpread, -kShadowSpread - kCardGapBelow);
  // Elevation 3: a soft black shadow (alpha 66 at its core) under the card.
  painter.setPen(Qt::NoPen);
  // From the widest shape to the narrowest, with alphas 16 / 3 = 5, 16 / 2 = 8 and 16 in whole
  // numbers. The shapes overlap, so the shadow darkens towards the card. It reaches further below
  // than above: the widest goes 4 pixels past the bottom and 1 past the top.
  for (int i = kShadowSpread; i >= 1; --i) {
    painter.setBrush(QColor(0, 0, 0, 66 / (kShadowSpread + 1) / i));
    painter.drawRoundedRect(card.adjusted(-i + 1, -i + 2, i - 1, i + 1), kCardRadius + i, kCardRadius + i);
  }
  // The card goes on last and covers the filled middle of the shadow shapes.
  painter.setBrush(sectionCardColorOf(scheme));
  painter.setPen(QPen(sectionBorderColorOf(scheme), 1));
  // Half a pixel inwards puts the one-pixel border on whole pixels, so it stays sharp.
  painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

}  // namespace quorvane
