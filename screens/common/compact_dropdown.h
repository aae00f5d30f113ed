#pragma once

// A compact drop-down: a small rounded button that shows the chosen item's
// label (or the hint while nothing is chosen), marked selected while a value
// is set, opening its list inside the panel. Choosing an item reports its
// key; the owner decides the value and sets it back.

#include <QAbstractButton>

#include <optional>
#include <utility>

namespace quorvane {

class CompactDropdown : public QAbstractButton {
  Q_OBJECT
 public:
  using Items = QList<std::pair<int, QString>>;  // key → label, in order

  explicit CompactDropdown(QWidget* parent = nullptr);

  static constexpr int kRadius = 8;

  void setHint(const QString& hint);
  void setItems(Items items);
  const Items& items() const { return items_; }
  void setValue(std::optional<int> value);
  std::optional<int> value() const { return value_; }
  // The width of the label inside the button (the list is at least as wide).
  void setLabelWidth(int width);
  int labelWidth() const { return labelWidth_; }
  // The text the button shows: the value's label, else the hint.
  QString shownText() const;

  // Opens the list (as a click does).
  void openList();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // Right before the list opens: the last moment to set the items it shows.
  void aboutToOpen();
  void chosen(int key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int arrowSize() const;
  QString hint_;
  Items items_;
  std::optional<int> value_;
  int labelWidth_ = 24;
  bool hovered_ = false;
};

}  // namespace quorvane
