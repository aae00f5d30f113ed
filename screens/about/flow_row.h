#pragma once

// A row of widgets that wraps onto further lines when the width is short,
// each line centred: the about screen's buttons in a longer translation.

#include <QWidget>

namespace quorvane {

class FlowRow : public QWidget {
  Q_OBJECT
 public:
  // `spacing` between widgets on a line, `runSpacing` between lines.
  FlowRow(int spacing, int runSpacing, QWidget* parent = nullptr);
  void addWidget(QWidget* widget);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int arrange(int width, bool place) const;

  int spacing_, runSpacing_;
  QList<QWidget*> widgets_;
};

}  // namespace quorvane
