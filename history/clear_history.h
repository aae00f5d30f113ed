// What clearing the history removes. The clear dialog hands back a bit mask;
// this decides which entries go and whether the box is worth compacting.
#pragma once

#include "history/clipboard_entry.h"
#include "history/history_notifier.h"

#include <functional>
#include <optional>

namespace quorvane {

// Bits of the clear dialog's result.
enum ClearChoice : int {
  kClearClipboard = 1,  // empty the system clipboard
  kClearHistory = 2,    // remove the entries that are not favourites
  kClearFavorites = 4,  // remove the favourites
};

// The entries a mask removes (true = remove), or none when the mask touches no
// entries. When the clipboard is kept, the entry holding the current clipboard
// content (currentClipboardId) is never removed, so what can still be pasted
// stays in the history.
std::optional<EntryPredicate> clearPredicate(int mask, std::optional<qint64> currentClipboardId);

// A removal of more than 199 entries, or of at least a fifth of them, leaves
// enough dead records in the box file to compact it.
bool shouldCompactAfterClear(qsizetype before, qsizetype after);

// What clearing does besides removing entries; both may be left empty.
struct ClearHistoryEffects {
  // Starts compacting the history box and returns at once; a failure is the
  // store's to log.
  std::function<void()> startCompaction;
  // Writes an empty item list to the system clipboard; fails when the
  // clipboard could not be taken.
  std::function<Result<void>()> emptyClipboard;
};

// Runs the clear dialog's choice: none or 0 does nothing. With a history bit,
// removes the chosen entries through the notifier and, when much was removed,
// starts a compaction without waiting for it. With the clipboard bit, empties
// the clipboard. A failed removal ends the flow with its error, before the
// clipboard is touched; a clipboard that cannot be emptied ends it with its
// error, after the removal.
QCoro::Task<Result<void>> clearHistory(std::optional<int> mask, std::optional<qint64> currentClipboardId,
                                       HistoryNotifier& notifier, ClearHistoryEffects effects);

}  // namespace quorvane
