#pragma once

// The entries the history list shows, with the animation of rows coming and
// going: a new entry's row grows in from nothing, a row whose entry left the
// list shrinks away, each over 500 ms on the clock it is given. Rows are the
// same when their entries' ids are equal. A row that is shrinking away is
// inert: the view gives it no hover and no clicks.

#include "history/clipboard_entry.h"
#include "history/filtered_entries.h"
#include "platform/clock.h"

#include <QAbstractListModel>
#include <QEasingCurve>
#include <QHash>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvane {

class EntryListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 500;
  static constexpr int kFrameMs = 16;

  enum Roles {
    IdRole = Qt::UserRole + 1,
    HeightFactorRole,  // 0..1: how much of the row's height it takes now
    RemovingRole,      // shrinking away; inert
  };

  explicit EntryListModel(Clock& clock = systemClock(), QObject* parent = nullptr);
  ~EntryListModel() override;

  // The entries to show now, in order. The first list given appears at once;
  // after it, entries not shown before grow in and entries no longer given
  // shrink away where they were. An entry whose id comes back while it
  // shrinks grows again from where it was. Changed fields of a kept entry
  // take effect at once. The rows read the entries through `shown`, which
  // they keep: nothing of an entry is copied or touched.
  void setEntries(const FilteredEntries& shown);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const ClipboardEntry& entryAt(int row) const { return *rows_[size_t(row)].entry; }
  qreal heightFactor(int row) const;
  // The same at `nowMs` of the model's clock, for a pass over many rows.
  qreal heightFactor(int row, qint64 nowMs) const { return factorOf(rows_[size_t(row)], nowMs); }
  qint64 nowMs() const { return clock_.nowMs(); }
  bool isRemoving(int row) const { return rows_[size_t(row)].phase == Phase::removing; }
  // The row showing the entry with this id (also while it shrinks), or -1.
  int rowOf(qint64 id) const;
  bool isAnimating() const { return timer_ != nullptr; }

 Q_SIGNALS:
  // The rows' heights moved on (each animation frame); rows did not change.
  void heightsChanged();

 private:
  enum class Phase { shown, inserting, removing };
  // A row takes 16 bytes: a long history is mostly rows that do not move,
  // and only those that grow or shrink have a move, in moves_.
  struct Row {
    // In shown_, or for a row whose entry left, in one of held_.
    const ClipboardEntry* entry = nullptr;
    Phase phase = Phase::shown;
    std::uint32_t move = 0;  // in moves_, unless the row is shown
  };
  struct Move {
    qint64 startMs = 0;     // when the present phase began
    qreal startFactor = 0;  // height factor at that moment
  };

  qreal factorOf(const Row& row, qint64 now) const;
  // The ids' rows are looked up again on the next rowOf.
  void forgetRowIds();
  void releaseHeldLists();
  void startTimerIfNeeded();
  void tick();

  Clock& clock_;
  std::vector<Row> rows_;
  std::vector<Move> moves_;  // one for each row that is not shown, in no order
  // Made on the first rowOf after a change of the rows: most changes come
  // while nothing asks for a row by its id (the panel hidden).
  mutable QHash<qint64, int> rowById_;
  mutable bool rowIdsMade_ = false;
  bool everSet_ = false;
  FilteredEntries shown_;  // what rows_ was last made from
  // Earlier lists that rows shrinking away still read their entries from,
  // one for each history they came from; let go once no shrinking row reads
  // from it.
  std::vector<FilteredEntries> held_;
  QEasingCurve curve_{QEasingCurve::InOutCubic};
  std::unique_ptr<TimerHandle> timer_;
};

}  // namespace quorvane
