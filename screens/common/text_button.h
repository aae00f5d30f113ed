#pragma once

// A button with a label and an optional leading icon, drawn by the screens
// in their colour roles: flat (a text button) or filled (the floating
// button). Sized from its text, so a longer translation widens it.

#include "screens/common/icons.h"

#include <QAbstractButton>

#include <optional>

namespace quorvane {

class TextButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TextButton(const QString& text = {}, QWidget* parent = nullptr);

  void setGlyph(std::optional<IconGlyph> glyph);
  // Colours: the label's, and the fill (invalid: flat).
  void setColors(const QColor& foreground, const QColor& background = {});

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::optional<IconGlyph> glyph_;
  QColor foreground_, background_;
  bool hovered_ = false;
};

}  // namespace quorvane
