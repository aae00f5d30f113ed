#pragma once

#include <QWidget>

namespace quorvane {

// The one panel window of the program. It is created hidden and stays hidden
// until the application library shows it; its content view is where the
// library builds its interface.
class MainPanelWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainPanelWindow(QWidget* parent = nullptr);

  QWidget* contentView() const { return contentView_; }

 private:
  QWidget* contentView_;
};

}  // namespace quorvane
