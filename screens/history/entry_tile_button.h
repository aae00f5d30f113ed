#pragma once

// The interactive parts of the hovered tile: transparent buttons laid over
// what the tile's delegate painted, giving those parts a hover and press
// highlight, a tooltip, the pointing-hand cursor and a click. Only the
// hovered row has them.

#include <QAbstractButton>

namespace quorvane {

class EntryTileButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Shape { circle, rounded };
  explicit EntryTileButton(Shape shape, QWidget* parent = nullptr);

  void setHighlightColour(const QColor& colour);
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Shape shape_;
  QColor highlight_;
  bool under_ = false;
};

}  // namespace quorvane
