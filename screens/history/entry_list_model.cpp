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

  if (!everSet_) {
    everSet_ = true;
    for (const ClipboardEntry& entry : shown_) next.push_back(Row{&entry, Phase::shown, now, 1.0});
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
      if (row.phase != Phase::removing) {
        row.startFactor = factorOf(row, now);
        row.startMs = now;
        row.phase = Phase::removing;
      }
      leaving[anchor].push_back(std::move(row));
    }
    const auto flush = [&](int bucket) {
      const auto found = leaving.find(bucket);
      if (found == leaving.end()) return;
      for (Row& row : *found) next.push_back(std::move(row));
    };
    flush(-1);
    for (int i = 0; i < shown_.size(); ++i) {
      const ClipboardEntry& entry = shown_[i];
      const int old = rowOf(entry.id());
      if (old < 0) {
        next.push_back(Row{&entry, Phase::inserting, now, 0.0});
      } else {
        Row row = rows_[size_t(old)];
        row.entry = &entry;
        if (row.phase == Phase::removing) {
          row.startFactor = factorOf(row, now);
          row.startMs = now;
          row.phase = Phase::inserting;
        }
        next.push_back(std::move(row));
      }
      flush(i);
    }
  }

  // Room was made for every old row to leave as well; a long history keeps
  // no such room for as long as it is shown.
  if (next.capacity() > next.size() + next.size() / 4) next.shrink_to_fit();
  beginResetModel();
  rows_ = std::move(next);
  reindex();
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

int EntryListModel::rowOf(qint64 id) const { return rowById_.value(id, -1); }

qreal EntryListModel::factorOf(const Row& row, qint64 now) const {
  if (row.phase == Phase::shown) return 1.0;
  const qreal progress = std::clamp(qreal(now - row.startMs) / kAnimationMs, 0.0, 1.0);
  // A row turned back midway covers the rest of the way in the time left
  // for it, so every change ends 500 ms after it was made.
  const qreal target = row.phase == Phase::inserting ? 1.0 : 0.0;
  return row.startFactor + (target - row.startFactor) * curve_.valueForProgress(progress);
}

void EntryListModel::reindex() {
  rowById_.clear();
  rowById_.reserve(qsizetype(rows_.size()));
  for (size_t i = 0; i < rows_.size(); ++i) rowById_.insert(rows_[i].entry->id(), int(i));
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
  for (const Row& row : rows_) {
    if (row.phase == Phase::shown) continue;
    const qint64 left = std::max<qint64>(0, row.startMs + kAnimationMs - now);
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
  bool removed = false;
  for (Row& row : rows_) {
    if (row.phase == Phase::shown || now - row.startMs < kAnimationMs) continue;
    if (row.phase == Phase::inserting) {
      row.phase = Phase::shown;
    } else {
      removed = true;
    }
  }
  if (removed) {
    beginResetModel();
    rows_.erase(
        std::remove_if(rows_.begin(), rows_.end(),
                       [now](const Row& r) { return r.phase == Phase::removing && now - r.startMs >= kAnimationMs; }),
        rows_.end());
    reindex();
    endResetModel();
    releaseHeldLists();
  }
  startTimerIfNeeded();
  Q_EMIT heightsChanged();
}

}  // namespace quorvane
