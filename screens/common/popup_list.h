#pragma once

// The list of choices of a menu or a drop-down, shown by the overlay host
// inside the panel: rounded, raised, one line per item cut with an ellipsis,
// keyboard and pointer driven.

#include "screens/common/icons.h"

#include <QWidget>

#include <optional>

namespace quorvane {

struct PopupItem {
  int key = 0;
  QString label;
  std::optional<IconGlyph> icon;
  QColor iconColor;  // invalid: the text colour
  bool enabled = true;
};

class PopupList : public QWidget {
  Q_OBJECT
 public:
  // `width` fixes the list's width; 0 sizes it to its longest label.
  explicit PopupList(QList<PopupItem> items, std::optional<int> selectedKey = {}, int width = 0,
                     QWidget* parent = nullptr);

  static constexpr int kRadius = 8;

  QSize sizeHint() const override;
  const QList<PopupItem>& items() const { return items_; }

 signals:
  void chosen(int key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int rowHeight() const;
  int rowAt(const QPoint& pos) const;
  void moveCurrent(int step);
  void choose(int row);

  QList<PopupItem> items_;
  std::optional<int> selectedKey_;
  int width_;
  int current_ = -1;
};

}  // namespace quorvane
