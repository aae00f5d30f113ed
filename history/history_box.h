// The history as it lives in one open box: entries under their ids, and three
// meta keys: "__next_id__" (the last id handed out), "__schema_version__" (4)
// and "__order__" (the entry ids, newest first).
//
// Synchronous, like the engine; every write raises pellik::StorageError when
// it does not reach the file, and the box is then as it was.
#pragma once

#include "history/clipboard_entry.h"

#include "history/pellik_engine.h"

#include <QList>

#include <memory>
#include <optional>

namespace quorvane {

class HistoryBox {
 public:
  static inline const char* const kNextIdKey = "__next_id__";
  static inline const char* const kSchemaVersionKey = "__schema_version__";
  static inline const char* const kOrderKey = "__order__";
  static constexpr int kSchemaVersion = 4;

  explicit HistoryBox(std::shared_ptr<pellik::Box> box) : box_(std::move(box)) {}

  pellik::Box& box() { return *box_; }
  const std::string& name() const { return box_->name(); }

  // Writes one change so that a crash between two appends never loses an
  // entry the stored order still lists: first the written entries, with the
  // order and the meta keys after them in the same append (a torn append
  // keeps a prefix of it), then, in a second append, the deletes; the file
  // is synced once, after the last append. The schema version is written
  // only when the box does not hold it yet. Deletes that failed are tried
  // again with the next save.
  void saveSnapshot(const std::optional<QList<qint64>>& order, const QList<qint64>& removedIds, bool emptied,
                    const QList<ClipboardEntry>& written);

  // The entries the stored order lists, in that order. Skipped: order items
  // that are no valid id, ids listed twice, ids without a readable entry, and
  // entries stored under another id than their own. Entries that no order
  // lists are never returned.
  QList<ClipboardEntry> loadEntries() const;

  // The valid ids of the stored order, repeats removed.
  QList<qint64> storedOrder() const;

  // Makes the box hold exactly `entries`, in their order.
  void replaceAll(const QList<ClipboardEntry>& entries);

  // Written at once, synced with the next save (or the close).
  void setNextId(qint64 id);

  // Deletes every entry record that the stored order does not list (left
  // by a save whose deletes failed before the program ended).
  void removeUnlisted();

  // One more than the larger of the stored "__next_id__" and the highest id
  // the order lists. A stored value that is no integer, or out of range,
  // counts as 0; the order still keeps new ids clear of stored entries.
  // Raises StorageError when no id is left. The order is read once; after
  // that its highest id comes from the orders the saves wrote (the order is
  // written through this class only).
  qint64 peekNextId() const;

 private:
  std::shared_ptr<pellik::Box> box_;
  // The highest valid id of the stored order, once known.
  mutable std::optional<qint64> highestListed_;
  // Entries a save removed from the order whose records are still stored.
  QList<qint64> unlisted_;
};

}  // namespace quorvane
