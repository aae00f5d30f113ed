#include "history/history_filter.h"

#include "history/entry_utilities.h"

#include <QSet>

#include <algorithm>

namespace quorvane {

QString searchTextOf(const ClipboardEntry& entry) {
  if (!entry.files().isEmpty()) return fileNames(entry).join(u'\n').toLower();
  if (entry.imageFile()) return QString();
  if (isTextEntry(entry)) return entry.text()->left(kSearchTextLength).toLower();
  return QString();
}

const QString& SearchTextCache::searchTextFor(const ClipboardEntry& entry) {
  const qint64 ms = entry.timestamp().toMSecsSinceEpoch();
  auto it = texts_.find(entry.id());
  if (it != texts_.end() && it->hash == entry.hash() && it->timestampMs == ms) return it->text;
  it = texts_.insert(entry.id(), Cached{entry.hash(), ms, searchTextOf(entry)});
  return it->text;
}

FilteredHistory filterHistory(const QList<ClipboardEntry>& history, const FilterState& filter,
                              SearchTextCache& cache) {
  FilteredHistory result;
  result.filter = filter;
  result.fewEntries = !filter.filterFavorites && !filter.isNarrowing() && history.size() < 2;
  if (!filter.isActive()) {
    result.entries = history;
    return result;
  }
  const QString query = filter.searchString.trimmed().toLower();
  if (cache.size() > 2 * history.size()) cache.clear();
  for (const auto& entry : history) {
    if (filter.filterFavorites && !entry.isFavorite()) continue;
    if (filter.filterAppName && *filter.filterAppName != entry.appName()) continue;
    if (filter.filterTypeIndex && *filter.filterTypeIndex != static_cast<int>(entry.type())) continue;
    if (!query.isEmpty() && !cache.searchTextFor(entry).contains(query)) continue;
    result.entries.append(entry);
  }
  return result;
}

QStringList sourceAppNames(const QList<ClipboardEntry>& history) {
  QSet<QString> seen;
  QStringList names;
  for (const auto& entry : history) {
    if (!seen.contains(entry.appName())) {
      seen.insert(entry.appName());
      names.append(entry.appName());
    }
  }
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    if (a.isEmpty() != b.isEmpty()) return b.isEmpty();
    return a.toLower() < b.toLower();
  });
  return names;
}

}  // namespace quorvane
