/*
 * Turns a hot key into cap texts and draws them as a centred row of keys. setHotKey works the
 * texts out once and keeps them in caps_; the size hint, the painting and the accessible name all
 * go by that list, so a key label that changes later shows only after another setHotKey. Sizes
 * come from capFont, which scales the widget's own font, so a change of font or scale must
 * announce a new size hint.
 */
#include "screens/settings/key_caps.h"

#include "platform/x11_key_names.h"
#include "screens/common/screen_theme.h"

#include <QEvent>
#include <QPainter>

namespace quorvane {
namespace {

constexpr int kGap = 4;

QString modifierCap(HotKeyModifier modifier) {
  switch (modifier) {
    case HotKeyModifier::Meta: return QStringLiteral("Super");
    case HotKeyModifier::Control: return QStringLiteral("Ctrl");
    case HotKeyModifier::Alt: return QStringLiteral("Alt");
    case HotKeyModifier::Shift: return QStringLiteral("Shift");
    case HotKeyModifier::CapsLock: return QStringLiteral("Caps Lock");
    case HotKeyModifier::Fn: return QStringLiteral("Fn");
  }
  return {};
}

}  // namespace

QStringList keyCapTexts(const HotKey& hotKey, const KeyLabeler& keyLabel) {
  QStringList caps;
  // The caps follow this fixed order, whatever order the modifiers are held in: Shift and Control
  // with a key labelled V give Ctrl, Shift, V.
  for (HotKeyModifier m : {HotKeyModifier::Fn, HotKeyModifier::Meta, HotKeyModifier::Control, HotKeyModifier::Alt,
                           HotKeyModifier::Shift, HotKeyModifier::CapsLock}) {
    if (hotKey.modifiers.contains(m)) caps.append(modifierCap(m));
  }
  QString key = keyLabel ? keyLabel(hotKey.usageCode) : keyLabelOfUsage(hotKey.usageCode);
  // A key without a label still gets a cap, its usage code in hex: 255 shows as 0xff.
  if (key.isEmpty()) key = QStringLiteral("0x%1").arg(hotKey.usageCode, 0, 16);
  caps.append(key);
  return caps;
}

KeyCapsView::KeyCapsView(QWidget* parent) : QWidget(parent) {
  // A key combination reads the same way in every language.
  setLayoutDirection(Qt::LeftToRight);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCapsView::setHotKey(const std::optional<HotKey>& hotKey) {
  hotKey_ = hotKey;
  caps_ = hotKey ? keyCapTexts(*hotKey) : QStringList();
  setAccessibleName(caps_.join(QLatin1Char('+')));
  updateGeometry();
  update();
}

void KeyCapsView::setScale(qreal scale) {
  scale_ = scale;
  updateGeometry();
  update();
}

void KeyCapsView::setWarning(bool warning) {
  warning_ = warning;
  update();
}

QFont KeyCapsView::capFont() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.9 * scale_);
  f.setWeight(QFont::Medium);
  return f;
}

int KeyCapsView::capWidth(const QString& text) const {
  const QFontMetrics metrics(capFont());
  // Half a text height of padding on each side, and at least one and a half heights in all, so
  // that narrow labels keep a key's shape: at height 16 a 10-pixel text gives 26, a 4-pixel one
  // 24.
  return std::max(metrics.horizontalAdvance(text) + metrics.height(), metrics.height() * 3 / 2);
}

QSize KeyCapsView::sizeHint() const {
  const QFontMetrics metrics(capFont());
  int width = 0;
  for (const QString& cap : caps_) width += capWidth(cap) + kGap;
  // The loop counts a gap after the last cap too; an empty list has none to take off.
  if (width > 0) width -= kGap;
  return {width, metrics.height() * 3 / 2 + 2};
}

void KeyCapsView::paintEvent(QPaintEvent*) {
  if (caps_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = themeColorsOf(this);
  const QFont f = capFont();
  painter.setFont(f);
  const QSize hint = sizeHint();
  // The 2 pixels left out are room for the bottom edge, drawn 1.5 lower than the face.
  const int height = hint.height() - 2;
  int x = (width() - hint.width()) / 2;
  const int y = (this->height() - hint.height()) / 2;
  const QColor face = scheme.dark ? scheme.surfaceVariant.darker(110) : scheme.surfaceVariant;
  const QColor edge = warning_ ? scheme.error : withAlpha(scheme.outline, 0.7);
  const QColor text = warning_ ? scheme.error : scheme.onSurfaceVariant;
  for (const QString& cap : caps_) {
    const QRectF box(x + 0.5, y + 0.5, capWidth(cap) - 1, height);
    // A key: its face, and a deeper bottom edge as its side.
    painter.setPen(Qt::NoPen);
    painter.setBrush(edge);
    painter.drawRoundedRect(box.translated(0, 1.5), 5, 5);
    painter.setBrush(face);
    painter.setPen(QPen(edge, 1));
    painter.drawRoundedRect(box, 5, 5);
    painter.setPen(text);
    painter.drawText(box, Qt::AlignCenter, cap);
    x += capWidth(cap) + kGap;
  }
}

void KeyCapsView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace quorvane
