// What the history notifier needs of the store behind it. PersistenceService
// is the store of the program; tests put a failing one in its place.
#pragma once

#include "history/clipboard_entry.h"
#include "platform/result.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

// One change of the history as the store writes it.
struct HistorySave {
  // The whole new list, newest first.
  QList<ClipboardEntry> entries;
  // Whether the order of the list changed (false: only entries were rewritten).
  bool withOrder = true;
  // The ids of `entries`, in order, when the caller has them at hand; left
  // empty, the store takes them from `entries`.
  QList<qint64> order;
  QList<qint64> removedIds;
  // The list became empty: ids start again at 1.
  bool emptied = false;
  // Entries that are new or changed.
  QList<ClipboardEntry> written;
};

class HistoryStore {
 public:
  virtual ~HistoryStore() = default;

  // The history as stored, newest first; empty when nothing was stored.
  virtual QList<ClipboardEntry> loadHistory() = 0;

  // Writes one change. Fails with the store's reason when the change did not
  // reach it; the history is then left as it was before the change.
  virtual QCoro::Task<Result<void>> saveHistory(HistorySave save) = 0;

  // The folder that holds the entries' image files.
  virtual QString imagesFolder() const = 0;
};

// The path of an entry's image file, or none when the stored name is not a
// plain file name ("", ".", "..", or holding a "/" or a NUL): such a name is
// never joined into a path, so a damaged or crafted box cannot point the
// program at another file.
std::optional<QString> imagePath(const QString& imagesFolder, const std::optional<QString>& imageFile);

// A stored image name that can name a file in the images folder.
bool isPlainFileName(const QString& name);

}  // namespace quorvane
