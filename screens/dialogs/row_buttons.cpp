#include "screens/dialogs/row_buttons.h"

namespace quorvane {
namespace {

template <typename Button>
void makeRow(Button* button) {
  button->setCursor(Qt::PointingHandCursor);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumHeight(button->fontMetrics().height() * 2);
}

}  // namespace

RowCheckBox::RowCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) { makeRow(this); }

RowRadioButton::RowRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) { makeRow(this); }

}  // namespace quorvane
