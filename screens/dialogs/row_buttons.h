#pragma once

// A check box and a radio button drawn in the screens' colour roles, that a
// click anywhere on their row toggles, not only on the mark and its text.

#include <QCheckBox>
#include <QRadioButton>

namespace quorvane {

class RowCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit RowCheckBox(const QString& text = {}, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void paintEvent(QPaintEvent* event) override;
};

class RowRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit RowRadioButton(const QString& text = {}, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvane
