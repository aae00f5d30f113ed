// The history as the screen shows it, narrowed by the filter state.
#pragma once

#include "history/clipboard_entry.h"
#include "history/filter_state.h"
#include "history/filtered_entries.h"

#include <QStringList>

#include <memory>

namespace quorvane {

// Characters of an entry's text that search looks at.
inline constexpr qsizetype kSearchTextLength = 4096;

// The lower-case text a search matches against: the file names joined with
// "\n" for a file entry, "" for an image, the first 4096 characters of a text
// entry's text. ClipboardEntry::searchText() keeps it with the entry once
// made: ids start again at 1 after the history is emptied, so a cache by id
// could hand one entry's text to another.
QString searchTextOf(const ClipboardEntry& entry);

// Where a search pass found each entry it kept (history_filter.cpp).
struct SearchHits;

struct FilteredHistory {
  FilterState filter;
  // The kept entries, read through the history they were kept from.
  FilteredEntries entries;
  // No favourites filter, nothing narrowing and fewer than 2 entries: the
  // screen then adds its help entries.
  bool fewEntries = false;
  // Where the search found each of `entries`, in their order; null when
  // nothing was searched. A longer search starts there (refilterHistory).
  std::shared_ptr<const SearchHits> hits;
};

// One filter pass, keeping the history's order. Without an active filter the
// result is the history itself.
FilteredHistory filterHistory(const QList<ClipboardEntry>& history, const FilterState& filter);

// Whether every entry that `next` keeps is kept by `previous` too: each of
// its filters is at least as strict, and its search text holds the previous
// one.
bool narrowsFilter(const FilterState& next, const FilterState& previous);

// filterHistory(history, filter) found among the entries of `previous`, an
// earlier pass over the same history: a keystroke that lengthens the search
// looks only at what the last one kept. Without narrowing, or when `history`
// is not the list `previous` was made from, a full pass.
FilteredHistory refilterHistory(const FilteredHistory& previous, const QList<ClipboardEntry>& history,
                                const FilterState& filter);

// The distinct source-application names of the history, sorted by their
// lower-case form, the empty name last.
QStringList sourceAppNames(const QList<ClipboardEntry>& history);

}  // namespace quorvane
