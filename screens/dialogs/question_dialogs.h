#pragma once

// The small dialogs that ask one question and hand the answer to the code
// awaiting it: a yes/no confirmation, the two permission prompts and what
// to clear. Each is an overlay inside the window holding `context`.

#include "screens/common/page_frames.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;

namespace quorvane {

// Cancel → false, OK → true; any other way of closing it (Escape, a click
// beside it, the window going away) is false too.
QCoro::Task<bool> askConfirmation(QWidget* context, QString title);

// "Not now" → false, "Open Settings" → true; a dismissal is false.
QCoro::Task<bool> askAccessibilityPermission(QWidget* context);
QCoro::Task<bool> askNotificationsPermission(QWidget* context);

// The choices of the clear dialog: three boxes, each a bit of the result
// (1 the system clipboard, 2 the history that is not a favourite, 4 the
// favourites), clipboard and history checked at first.
class ClearHistoryChoices : public QWidget {
  Q_OBJECT
 public:
  explicit ClearHistoryChoices(QWidget* parent = nullptr);

  // The sum of the checked boxes' bits.
  int mask() const;
  QCheckBox* box(int bit) const;

 signals:
  void maskChanged(int mask);

 private:
  QCheckBox* clipboard_;
  QCheckBox* history_;
  QCheckBox* favorites_;
};

// Builds the clear dialog: Cancel closes with 0, OK (disabled while nothing
// is checked) with the mask.
DialogFrame* makeClearHistoryDialog();

// The mask chosen, 0 for Cancel, none for a dismissal.
QCoro::Task<std::optional<int>> askClearHistoryChoice(QWidget* context);

}  // namespace quorvane
