#pragma once

// The round icon buttons of the screens: an icon glyph in a colour, a hover
// and press wash, a tooltip and the pointing hand. A toggle button is also
// marked selected, filled with its selected colour while it is; it can carry
// a small count badge.

#include "screens/common/icons.h"

#include <QAbstractButton>

namespace quorvane {

class IconButton : public QAbstractButton {
  Q_OBJECT
 public:
  // `iconSize` is the glyph's logical size; the button adds `padding` on
  // every side.
  IconButton(IconGlyph glyph, int iconSize, int padding, QWidget* parent = nullptr);

  void setGlyph(IconGlyph glyph);
  IconGlyph glyph() const { return glyph_; }
  // An invalid colour draws in the palette's button text colour.
  void setIconColor(const QColor& color);
  QColor iconColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The fill behind the glyph (none for a plain icon button).
  virtual QColor fillColor() const { return {}; }

  IconGlyph glyph_;
  int iconSize_;
  int padding_;
  QColor iconColor_;
  bool hovered_ = false;
};

class ToggleIconButton : public IconButton {
  Q_OBJECT
 public:
  ToggleIconButton(IconGlyph glyph, int iconSize, int padding, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setSelectedColor(const QColor& color);
  // The badge count; 0 or less hides the badge.
  void setBadge(int count);
  int badge() const { return badge_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QColor fillColor() const override;

 private:
  bool selected_ = false;
  QColor selectedColor_;
  int badge_ = 0;
};

}  // namespace quorvane
