/*
 * Keeps the clipboard history in memory and changes it through actions that run one after another.
 * dispatch() waits for the turn before it and hands the action to the matching reduce(), which
 * builds the next list, its columns and a HistorySave beside the current state. saveThenCommit()
 * writes first and commits only on success, so a failed save leaves the state as it was and emits
 * nothing. The columns mirror state_ row by row, and favoriteCount_ has to follow each change;
 * both are brought up to date before stateChanged goes out.
 */
#include "history/history_notifier.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

#include <qcoro/qcorosignal.h>

namespace quorvane {

// Marks the end of one action; the next action waits for it.
class HistoryNotifier::Turn : public QObject {
  Q_OBJECT
 public:
  // The signal reaches only those already waiting. An action dispatched after the turn ended reads
  // this flag instead, as it would otherwise wait for a signal that has gone by.
  bool done = false;
  void finish() {
    done = true;
    // Queued, so that a long queue does not run each next action inside the
    // previous one's stack.
    QMetaObject::invokeMethod(this, &Turn::finished, Qt::QueuedConnection);
  }
 signals:
  void finished();
};

namespace {

// Strictly falling ids such as 5, 3, 1 pass at once. 5, 3, 5 has a rise, so the ids are sorted to
// 3, 5, 5, where equal ones stand side by side.
bool hasRepeatedIds(const QList<qint64>& ids) {
  // A stored history has no repeats, and lists its ids newest (highest)
  // first: one pass says so; otherwise a sorted copy of the ids tells.
  if (std::adjacent_find(ids.cbegin(), ids.cend(), std::less_equal<>()) == ids.cend()) return false;
  std::vector<qint64> sorted(ids.cbegin(), ids.cend());
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// The first entry with an id wins and the order stays. The id is noted before the entry is moved
// from.
QList<ClipboardEntry> withoutRepeatedIds(QList<ClipboardEntry> entries) {
  QSet<qint64> seen;
  QList<ClipboardEntry> unique;
  unique.reserve(entries.size());
  for (auto& entry : entries) {
    if (seen.contains(entry.id())) continue;
    seen.insert(entry.id());
    unique.append(std::move(entry));
  }
  return unique;
}

}  // namespace

// Actions look an entry up by id and stop at the first match, so ids have to be unique from the
// start. Dropping repeats shifts the rows, hence the second rebuild. No stateChanged is emitted
// here.
HistoryNotifier::HistoryNotifier(HistoryStore& store, QObject* parent) : QObject(parent), store_(store) {
  state_ = store_.loadHistory();
  rebuildColumns();
  if (hasRepeatedIds(columns_.ids)) {
    state_ = withoutRepeatedIds(std::move(state_));
    rebuildColumns();
  }
}

HistoryNotifier::~HistoryNotifier() = default;

QCoro::Task<Result<void>> HistoryNotifier::dispatch(HistoryAction action) {
  const std::shared_ptr<Turn> previous = lastTurn_;
  const auto mine = std::make_shared<Turn>();
  // Taken over before the first suspension, so that an action dispatched meanwhile waits for this
  // one and not for the same earlier turn.
  lastTurn_ = mine;
  if (previous && !previous->done) co_await qCoro(previous.get(), &Turn::finished);
  QCoro::Task<Result<void>> reduction =
      std::visit([this](auto&& a) { return reduce(std::move(a)); }, std::move(action));
  Result<void> result = co_await reduction;
  // Reached for a failed save as well, so an error does not hold up the actions behind it.
  mine->finish();
  co_return result;
}

QCoro::Task<void> HistoryNotifier::whenIdle() {
  // The turn that is last at the time of the call; actions dispatched later are not waited for.
  const std::shared_ptr<Turn> last = lastTurn_;
  if (last && !last->done) co_await qCoro(last.get(), &Turn::finished);
}

void HistoryNotifier::Columns::reserve(qsizetype size) {
  ids.reserve(size);
  hashes.reserve(size);
}

void HistoryNotifier::Columns::append(const ClipboardEntry& entry) {
  ids.append(entry.id());
  hashes.append(entry.hash());
}

// Copies the rows from `from` up to but not including `to`: 0 and 2 give rows 0 and 1.
void HistoryNotifier::Columns::append(const Columns& other, qsizetype from, qsizetype to) {
  ids.append(other.ids.cbegin() + from, other.ids.cbegin() + to);
  hashes.append(other.hashes.cbegin() + from, other.hashes.cbegin() + to);
}

// List and columns change together before the signal, so a listener sees them agree. The favourite
// count is the caller's task, before this call.
void HistoryNotifier::replaceState(QList<ClipboardEntry> entries, Columns columns) {
  state_ = std::move(entries);
  columns_ = std::move(columns);
  emit stateChanged(state_);
}

void HistoryNotifier::rebuildColumns() {
  const qsizetype size = state_.size();
  // Exactly the room needed: resize() alone leaves growth room.
  columns_ = {};
  columns_.reserve(size);
  columns_.ids.resize(size);
  columns_.hashes.resize(size);
  qint64* const ids = columns_.ids.data();
  qint64* const hashes = columns_.hashes.data();
  const ClipboardEntry* const entries = state_.constData();
  favoriteCount_ = 0;
  // The blocks lie apart: each is fetched ahead.
  constexpr qsizetype kAhead = 32;
  for (qsizetype i = 0; i < size; ++i) {
    // Without the bound the last 32 rounds would read past the end of the list: with 100 entries
    // the last one fetched ahead is 99, at i = 67.
    if (i + kAhead < size) __builtin_prefetch(entries[i + kAhead].block());
    ids[i] = entries[i].id();
    hashes[i] = entries[i].hash();
    if (entries[i].isFavorite()) ++favoriteCount_;
  }
}

// Searches from the end, so among equal hashes the last row is returned: 7, 9, 7 gives 2 for 7.
// Without a match it gives -1.
qsizetype HistoryNotifier::positionOfHash(qint64 hash) const {
  const qint64* const hashes = columns_.hashes.constData();
  for (qsizetype i = columns_.hashes.size(); i-- > 0;) {
    if (hashes[i] == hash) return i;
  }
  return -1;
}

// Has to run after replaceState(): it takes the names in use from state_, and before the change
// the entries in `gone` would still protect their own files.
void HistoryNotifier::deleteImages(const QList<ClipboardEntry>& gone) const {
  const bool anyImage = std::any_of(gone.begin(), gone.end(), [](const ClipboardEntry& e) { return e.hasImageFile(); });
  if (!anyImage) return;
  // A file that an entry still in the history names stays.
  QSet<QString> inUse;
  for (const auto& entry : state_) {
    if (const auto name = entry.imageFile()) inUse.insert(*name);
  }
  for (const auto& entry : gone) {
    const std::optional<QString> name = entry.imageFile();
    if (!name || inUse.contains(*name)) continue;
    if (const auto path = imagePath(store_.imagesFolder(), name)) QFile::remove(*path);
  }
}

// `commit` refers to locals of the reduce() that calls this, so the caller has to await the task;
// its frame then outlives the write.
QCoro::Task<Result<void>> HistoryNotifier::saveThenCommit(HistorySave save, std::function<void()> commit) {
  QCoro::Task<Result<void>> writing = store_.saveHistory(std::move(save));
  Result<void> written = co_await writing;
  if (!written) co_return written;
  commit();
  co_return {};
}

QCoro::Task<Result<void>> HistoryNotifier::reduce(AddHistoryEntryAction action) {
  // An equal hash counts as the same content: the entry moves to the front with the new id, html
  // and timestamp and keeps the rest, and no image is saved. Row 2 of a, b, c, d gives c, a, b, d.
  const qsizetype position = positionOfHash(action.hash);
  if (position >= 0) {
    const ClipboardEntry old = state_[position];
    const ClipboardEntry moved = old.copyWith({.id = action.id, .html = action.html, .timestamp = action.timestamp});
    QList<ClipboardEntry> next;
    next.reserve(state_.size());
    next.append(moved);
    next.append(state_.cbegin(), state_.cbegin() + position);
    next.append(state_.cbegin() + position + 1, state_.cend());
    Columns columns;
    columns.reserve(state_.size());
    columns.append(moved);
    columns.append(columns_, 0, position);
    columns.append(columns_, position + 1, state_.size());
    HistorySave save;
    save.entries = next;
    save.order = columns.ids;
    // The moved entry is stored under its new id, so the old id has to go or the entry would be
    // there twice.
    save.removedIds.append(old.id());
    save.written.append(moved);
    co_return co_await saveThenCommit(std::move(save), [&] {
      // The moved entry keeps its favourite mark: the count stays.
      replaceState(std::move(next), std::move(columns));
      if (action.onAdded) action.onAdded(moved);
    });
  }

  std::optional<QString> imageFile;
  if (action.saveImage) {
    QCoro::Task<std::optional<QString>> saving = action.saveImage();
    imageFile = co_await saving;
  }
  QList<ClipboardEntryFile> files;
  files.reserve(action.files.size());
  for (const auto& path : action.files) files.append({path, QFileInfo(path).isDir()});
  const ClipboardEntry added({.id = action.id,
                              .text = action.text,
                              .html = action.html,
                              .imageFile = imageFile,
                              .files = std::move(files),
                              .hash = action.hash,
                              .appName = action.appName,
                              .isFavorite = false,
                              .timestamp = action.timestamp});

  // All favourites and the first maxHistory others survive; the new entry
  // counts as one of the others. The ones trimmed are the last others, so
  // they are looked for from the end, and everything before the first of
  // them stays as it is.
  const qsizetype budget = std::max(action.maxHistory, 1) - 1;
  qsizetype toTrim = std::max<qsizetype>(0, state_.size() - favoriteCount_ - budget);
  qsizetype cut = state_.size();
  // Take a, b, F with F a favourite and a limit of 2: the budget is 1 and one entry is to go. The
  // loop passes F at 2, takes b at 1 and stops there, so the new list is the new entry, a, F.
  while (toTrim > 0 && cut > 0) {
    --cut;
    if (!state_[cut].isFavorite()) --toTrim;
  }
  QList<ClipboardEntry> next;
  next.reserve(state_.size() + 1);
  Columns columns;
  columns.reserve(state_.size() + 1);
  QList<ClipboardEntry> trimmed;
  QList<qint64> removedIds;
  next.append(added);
  next.append(state_.cbegin(), state_.cbegin() + cut);
  columns.append(added);
  columns.append(columns_, 0, cut);
  for (qsizetype i = cut; i < state_.size(); ++i) {
    const ClipboardEntry& entry = state_[i];
    if (entry.isFavorite()) {
      next.append(entry);
      columns.append(entry);
    } else {
      trimmed.append(entry);
      removedIds.append(entry.id());
    }
  }

  HistorySave save;
  save.entries = next;
  save.order = columns.ids;
  save.removedIds = removedIds;
  save.written.append(added);
  // The result is held instead of returned at once, because an image saved above has to be removed
  // again if the write fails.
  Result<void> result = co_await saveThenCommit(std::move(save), [&] {
    // Neither the new entry nor a trimmed one is a favourite: the count stays.
    replaceState(std::move(next), std::move(columns));
    deleteImages(trimmed);
    if (action.onAdded) action.onAdded(added);
  });
  if (!result.ok()) {
    // The entry never made it into the history: its image has no owner.
    if (const auto path = imagePath(store_.imagesFolder(), imageFile)) QFile::remove(*path);
  }
  co_return result;
}

QCoro::Task<Result<void>> HistoryNotifier::reduce(SetFavoriteAction action) {
  for (qsizetype i = 0; i < state_.size(); ++i) {
    if (state_[i].id() != action.id) continue;
    const ClipboardEntry changed = state_[i].copyWith({.isFavorite = action.isFavorite});
    QList<ClipboardEntry> next = state_;
    next[i] = changed;
    HistorySave save;
    save.entries = next;
    // The entry keeps its row and id, so the stored order needs no writing and the columns are
    // passed on unchanged.
    save.withOrder = false;
    save.written.append(changed);
    co_return co_await saveThenCommit(std::move(save), [&] {
      // Compares with the old mark still in state_, so it must come before replaceState(). Marking
      // a favourite again leaves the count alone.
      if (changed.isFavorite() != state_[i].isFavorite()) favoriteCount_ += changed.isFavorite() ? 1 : -1;
      replaceState(std::move(next), columns_);
    });
  }
  // An unknown id is a success without a write or a signal.
  co_return {};
}

QCoro::Task<Result<void>> HistoryNotifier::reduce(DeleteHistoryEntryAction action) {
  for (qsizetype i = 0; i < state_.size(); ++i) {
    if (state_[i].id() != action.id) continue;
    const ClipboardEntry gone = state_[i];
    QList<ClipboardEntry> next;
    next.reserve(state_.size() - 1);
    next.append(state_.cbegin(), state_.cbegin() + i);
    next.append(state_.cbegin() + i + 1, state_.cend());
    Columns columns;
    columns.reserve(state_.size() - 1);
    columns.append(columns_, 0, i);
    columns.append(columns_, i + 1, state_.size());
    HistorySave save;
    save.entries = next;
    save.order = columns.ids;
    save.removedIds.append(gone.id());
    // Tells the store that this save leaves no entry.
    save.emptied = next.isEmpty();
    co_return co_await saveThenCommit(std::move(save), [&] {
      if (gone.isFavorite()) --favoriteCount_;
      replaceState(std::move(next), std::move(columns));
      deleteImages({gone});
    });
  }
  co_return {};
}

QCoro::Task<Result<void>> HistoryNotifier::reduce(RemoveHistoryEntriesAction action) {
  QList<ClipboardEntry> next;
  Columns columns;
  QList<ClipboardEntry> gone;
  QList<qint64> removedIds;
  qsizetype goneFavorites = 0;
  for (const auto& entry : state_) {
    // An unset shouldRemove keeps all entries, yet the save and the signal still follow.
    // Favourites are not spared: the predicate alone decides.
    if (action.shouldRemove && action.shouldRemove(entry)) {
      gone.append(entry);
      removedIds.append(entry.id());
      if (entry.isFavorite()) ++goneFavorites;
    } else {
      next.append(entry);
      columns.append(entry);
    }
  }
  HistorySave save;
  save.entries = next;
  save.order = columns.ids;
  save.removedIds = removedIds;
  save.emptied = next.isEmpty();
  co_return co_await saveThenCommit(std::move(save), [&] {
    favoriteCount_ -= goneFavorites;
    replaceState(std::move(next), std::move(columns));
    deleteImages(gone);
  });
}

}  // namespace quorvane

#include "history_notifier.moc"
