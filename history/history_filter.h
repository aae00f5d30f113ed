// The history as the screen shows it: narrowed by the filter state, with a
// per-entry search text cached across passes.
#pragma once

#include "history/clipboard_entry.h"
#include "history/filter_state.h"

#include <QHash>
#include <QStringList>

namespace quorvane {

// Characters of an entry's text that search looks at.
inline constexpr qsizetype kSearchTextLength = 4096;

// The lower-case text a search matches against: the file names joined with
// "\n" for a file entry, "" for an image, the first 4096 characters of a text
// entry's text.
QString searchTextOf(const ClipboardEntry& entry);

// Search texts by entry, kept for the whole run. Ids start again at 1 once the
// history is emptied, so an id alone does not name an entry for the whole run:
// each cached text remembers the hash and time of the entry it was made from
// and is made again when they differ.
class SearchTextCache {
public:
  const QString& searchTextFor(const ClipboardEntry& entry);
  qsizetype size() const { return texts_.size(); }
  void clear() { texts_.clear(); }

private:
  struct Cached {
    qint64 hash;
    qint64 timestampMs;
    QString text;
  };
  QHash<qint64, Cached> texts_;
};

struct FilteredHistory {
  FilterState filter;
  QList<ClipboardEntry> entries;
  // No favourites filter, nothing narrowing and fewer than 2 entries: the
  // screen then adds its help entries.
  bool fewEntries = false;
};

// One filter pass. Without an active filter the result is the history itself.
// The cache is emptied first when it holds more than twice as many texts as
// the history has entries.
FilteredHistory filterHistory(const QList<ClipboardEntry>& history, const FilterState& filter,
                              SearchTextCache& cache);

// The distinct source-application names of the history, sorted by their
// lower-case form, the empty name last.
QStringList sourceAppNames(const QList<ClipboardEntry>& history);

}  // namespace quorvane
