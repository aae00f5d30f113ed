#include "screens/history/entry_list_model.h"

#include "history/preview_text.h"

#include <algorithm>
#include <functional>

namespace quorvane {

EntryListModel::EntryListModel(Clock& clock, QObject* parent) : QAbstractListModel(parent), clock_(clock) {}

EntryListModel::~EntryListModel() = default;

void EntryListModel::setEntries(const FilteredEntries& shown) {
  // The very list the rows were last made from (the page rebuilds for a
  // change of theme, language or time): its data is shared with the copy
  // kept here, so nobody changed it since, and every row stays as it is.
  if (everSet_ && shown.isSameAs(shown_)) return;
  // Rows that shrink away from here on read their entries from the list
  // they were shown from.
  if (everSet_) held_.push_back(std::move(shown_));
  shown_ = shown;
  const qint64 now = clock_.nowMs();
  std::vector<Row> next;
  next.reserve(size_t(shown.size()) + rows_.size());
  // The moves of the rows in `next`, made from those of rows_.
  std::vector<Move> nextMoves;
  const auto keepMove = [&](Row& row) {
    if (row.phase == Phase::shown) return;
    nextMoves.push_back(moves_[row.move]);
    row.move = std::uint32_t(nextMoves.size() - 1);
  };
  const auto startMove = [&](Row& row, Phase phase, qreal from) {
    row.phase = phase;
    nextMoves.push_back(Move{now, from});
    row.move = std::uint32_t(nextMoves.size() - 1);
  };

  if (!everSet_) {
    everSet_ = true;
    for (const ClipboardEntry& entry : shown_) next.push_back(Row{&entry});
  } else {
    QHash<qint64, int> newIndex;
    newIndex.reserve(shown_.size());
    for (int i = 0; i < shown_.size(); ++i) newIndex.insert(shown_[i].id(), i);

    // Rows that leave stay where they were: after the last kept row that
    // preceded them in the old order (bucket -1: before every new row).
    QHash<int, std::vector<Row>> leaving;
    int anchor = -1;
    for (Row& row : rows_) {
      const auto found = newIndex.constFind(row.entry->id());
      if (found != newIndex.constEnd()) {
        anchor = *found;
        continue;
      }
      if (row.phase == Phase::removing) {
        keepMove(row);
      } else {
        startMove(row, Phase::removing, factorOf(row, now));
      }
      leaving[anchor].push_back(row);
    }
    const auto flush = [&](int bucket) {
      const auto found = leaving.find(bucket);
      if (found == leaving.end()) return;
      for (const Row& row : *found) next.push_back(row);
    };
    flush(-1);
    for (int i = 0; i < shown_.size(); ++i) {
      const ClipboardEntry& entry = shown_[i];
      const int old = rowOf(entry.id());
      Row row{&entry};
      if (old < 0) {
        startMove(row, Phase::inserting, 0.0);
      } else {
        const Row& before = rows_[size_t(old)];
        row.phase = before.phase;
        row.move = before.move;
        if (row.phase == Phase::removing) {
          startMove(row, Phase::inserting, factorOf(before, now));
        } else {
          keepMove(row);
        }
      }
      next.push_back(row);
      flush(i);
    }
  }

  // Room was made for every old row to leave as well; a long history keeps
  // no such room for as long as it is shown.
  if (next.capacity() > next.size() + next.size() / 4) next.shrink_to_fit();
  beginResetModel();
  rows_ = std::move(next);
  moves_ = std::move(nextMoves);
  forgetRowIds();
  endResetModel();
  releaseHeldLists();
  startTimerIfNeeded();
}

int EntryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= int(rows_.size())) return {};
  const Row& row = rows_[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole: return previewText(*row.entry);
    case IdRole: return row.entry->id();
    case HeightFactorRole: return heightFactor(index.row());
    case RemovingRole: return row.phase == Phase::removing;
    default: return {};
  }
}

QHash<int, QByteArray> EntryListModel::roleNames() const {
  return {{Qt::DisplayRole, "display"},
          {IdRole, "entryId"},
          {HeightFactorRole, "heightFactor"},
          {RemovingRole, "removing"}};
}

qreal EntryListModel::heightFactor(int row) const { return factorOf(rows_[size_t(row)], clock_.nowMs()); }

int EntryListModel::rowOf(qint64 id) const {
  if (!rowIdsMade_) {
    rowById_.reserve(qsizetype(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i) rowById_.insert(rows_[i].entry->id(), int(i));
    rowIdsMade_ = true;
  }
  return rowById_.value(id, -1);
}

qreal EntryListModel::factorOf(const Row& row, qint64 now) const {
  if (row.phase == Phase::shown) return 1.0;
  const Move& move = moves_[row.move];
  const qreal progress = std::clamp(qreal(now - move.startMs) / kAnimationMs, 0.0, 1.0);
  // A row turned back midway covers the rest of the way in the time left
  // for it, so every change ends 500 ms after it was made.
  const qreal target = row.phase == Phase::inserting ? 1.0 : 0.0;
  return move.startFactor + (target - move.startFactor) * curve_.valueForProgress(progress);
}

void EntryListModel::forgetRowIds() {
  rowById_ = {};
  rowIdsMade_ = false;
}

void EntryListModel::releaseHeldLists() {
  // A list is kept while a shrinking row reads an entry of it, and only when
  // no list kept already holds the same entries.
  std::vector<FilteredEntries> kept;
  for (FilteredEntries& list : held_) {
    const ClipboardEntry* begin = list.history().constData();
    const ClipboardEntry* end = begin + list.history().size();
    const auto sameEntries = [begin](const FilteredEntries& other) { return other.history().constData() == begin; };
    if (begin == end || sameEntries(shown_) || std::any_of(kept.begin(), kept.end(), sameEntries)) continue;
    const std::less<const ClipboardEntry*> before;
    const bool read = std::any_of(rows_.begin(), rows_.end(), [&](const Row& row) {
      return row.phase == Phase::removing && !before(row.entry, begin) && before(row.entry, end);
    });
    if (read) kept.push_back(std::move(list));
  }
  held_ = std::move(kept);
}

void EntryListModel::startTimerIfNeeded() {
  // The next frame in 16 ms, or sooner when a row's change ends before
  // that, so that every change ends exactly 500 ms after it was made.
  const qint64 now = clock_.nowMs();
  qint64 next = -1;
  for (const Move& move : moves_) {
    const qint64 left = std::max<qint64>(0, move.startMs + kAnimationMs - now);
    next = next < 0 ? left : std::min(next, left);
  }
  if (next < 0) {
    timer_.reset();
    return;
  }
  timer_ = clock_.startSingleShot(int(std::min<qint64>(kFrameMs, next)), [this] { tick(); });
}

void EntryListModel::tick() {
  const qint64 now = clock_.nowMs();
  const auto ended = [&](const Row& row) {
    return row.phase != Phase::shown && now - moves_[row.move].startMs >= kAnimationMs;
  };
  bool grown = false;
  bool removed = false;
  for (Row& row : rows_) {
    if (!ended(row)) continue;
    if (row.phase == Phase::inserting) {
      row.phase = Phase::shown;
      grown = true;
    } else {
      removed = true;
    }
  }
  if (removed) {
    beginResetModel();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&](const Row& row) { return row.phase == Phase::removing && ended(row); }),
                rows_.end());
    forgetRowIds();
    endResetModel();
  }
  if (grown || removed) {
    // Only the rows still moving keep a move.
    std::vector<Move> moves;
    for (Row& row : rows_) {
      if (row.phase == Phase::shown) continue;
      moves.push_back(moves_[row.move]);
      row.move = std::uint32_t(moves.size() - 1);
    }
    moves_ = std::move(moves);
  }
  if (removed) releaseHeldLists();
  startTimerIfNeeded();
  Q_EMIT heightsChanged();
}

}  // namespace quorvane
