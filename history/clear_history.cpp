/*
 * Turns the clear dialog's mask into a predicate over entries, has the notifier apply it, and
 * compares the entry counts on either side to decide on a compaction. The clipboard comes last,
 * and also runs for a mask with no entry bits.
 */
#include "history/clear_history.h"

namespace quorvane {

std::optional<EntryPredicate> clearPredicate(int mask, std::optional<qint64> currentClipboardId) {
  const bool history = mask & kClearHistory;
  const bool favorites = mask & kClearFavorites;
  if (!history && !favorites) return std::nullopt;
  const bool keepCurrent = !(mask & kClearClipboard) && currentClipboardId.has_value();
  // The 0 is only a filler: keepCurrent is false without an id, so an entry with id 0 is not kept
  // by mistake.
  const qint64 current = currentClipboardId.value_or(0);
  return [=](const ClipboardEntry& entry) {
    if (keepCurrent && entry.id() == current) return false;
    return entry.isFavorite() ? favorites : history;
  };
}

bool shouldCompactAfterClear(qsizetype before, qsizetype after) {
  const qsizetype removed = before - after;
  // 1000 to 801 removes 199, a share of 0.199, so neither test holds; 10 to 8 is exactly 0.2 and
  // passes. An empty history must not reach the division.
  return removed > 199 || (before > 0 && double(removed) / double(before) >= 0.2);
}

QCoro::Task<Result<void>> clearHistory(std::optional<int> mask, std::optional<qint64> currentClipboardId,
                                       HistoryNotifier& notifier, ClearHistoryEffects effects) {
  // Named locals only around co_await: g++ 12 mishandles temporaries in
  // co_await operands.
  if (!mask || *mask == 0) co_return {};
  std::optional<EntryPredicate> predicate = clearPredicate(*mask, currentClipboardId);
  if (predicate) {
    const qsizetype before = notifier.state().size();
    HistoryAction action = RemoveHistoryEntriesAction{std::move(*predicate)};
    QCoro::Task<Result<void>> removal = notifier.dispatch(std::move(action));
    Result<void> removed = co_await removal;
    if (!removed.ok()) co_return removed;
    const qsizetype after = notifier.state().size();
    if (shouldCompactAfterClear(before, after) && effects.startCompaction) effects.startCompaction();
  }
  if ((*mask & kClearClipboard) && effects.emptyClipboard) co_return effects.emptyClipboard();
  co_return {};
}

}  // namespace quorvane
