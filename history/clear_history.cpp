#include "history/clear_history.h"

namespace quorvane {

std::optional<EntryPredicate> clearPredicate(int mask, std::optional<qint64> currentClipboardId) {
  const bool history = mask & kClearHistory;
  const bool favorites = mask & kClearFavorites;
  if (!history && !favorites) return std::nullopt;
  const bool keepCurrent = !(mask & kClearClipboard) && currentClipboardId.has_value();
  const qint64 current = currentClipboardId.value_or(0);
  return [=](const ClipboardEntry& entry) {
    if (keepCurrent && entry.id() == current) return false;
    return entry.isFavorite() ? favorites : history;
  };
}

bool shouldCompactAfterClear(qsizetype before, qsizetype after) {
  const qsizetype removed = before - after;
  return removed > 199 || (before > 0 && double(removed) / double(before) >= 0.2);
}

}  // namespace quorvane
