#include "history/history_box.h"

#include "history/entry_adapters.h"

#include "platform/logging.h"

#include "pellik/object.h"
#include "pellik/storage_error.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

using pellik::Key;
using pellik::Value;
using pellik::ValueKind;

bool isValidId(std::int64_t id) { return id >= 1 && id <= kMaxStoredId; }

Logger& log() { return Logger::get(QStringLiteral("PersistenceService")); }

// Calls `visit` with each item of a stored order, 0 for one that is no
// integer; with none for a value that is no list.
template <class F>
void forEachOrderItem(const Value& order, F&& visit) {
  switch (order.kind()) {
    case ValueKind::IntList:
    case ValueKind::IntSet:
      for (const std::int64_t id : order.asInts()) visit(id);
      return;
    case ValueKind::List:
    case ValueKind::Set:
      for (const Value& item : order.asValues()) visit(item.kind() == ValueKind::Int ? item.asInt() : 0);
      return;
    default: return;
  }
}

std::size_t orderSize(const Value& order) {
  switch (order.kind()) {
    case ValueKind::IntList:
    case ValueKind::IntSet: return order.asInts().size();
    case ValueKind::List:
    case ValueKind::Set: return order.asValues().size();
    default: return 0;
  }
}

// The order as stored, and its highest valid id (0 for none), in one pass.
std::pair<Value, qint64> orderValue(const QList<qint64>& ids) {
  std::vector<std::int64_t> items(ids.begin(), ids.end());
  qint64 highest = 0;
  for (const std::int64_t id : items) {
    if (id > highest && id <= kMaxStoredId) highest = id;  // above 0: a valid id
  }
  return {Value::intList(std::move(items)), highest};
}

}  // namespace

void HistoryBox::saveSnapshot(const std::optional<QList<qint64>>& order, const QList<qint64>& removedIds, bool emptied,
                              const QList<ClipboardEntry>& written) {
  // Records a failed save left behind go now, unless this save writes or
  // lists them again.
  QList<qint64> removed = removedIds;
  if (!unlisted_.isEmpty()) {
    const QList<qint64> listedNow = order ? *order : storedOrder();
    QSet<qint64> listed(listedNow.begin(), listedNow.end());
    for (const auto& entry : written) listed.insert(entry.id());
    for (const qint64 id : unlisted_) {
      if (!listed.contains(id) && !removed.contains(id)) removed.append(id);
    }
  }
  std::vector<Key> deletes;
  deletes.reserve(removed.size());
  bool deletesWrite = false;
  for (const qint64 id : removed) {
    deletes.emplace_back(std::int64_t(id));
    deletesWrite = deletesWrite || box_->containsKey(deletes.back());
  }
  for (const auto& entry : written) {
    deletesWrite = deletesWrite || removed.contains(entry.id());
  }

  std::vector<std::pair<Key, Value>> puts;
  puts.reserve(written.size() + 3);
  for (const auto& entry : written) puts.emplace_back(Key(std::int64_t(entry.id())), toStoredValue(entry));
  if (emptied) puts.emplace_back(Key(kNextIdKey), Value(0));
  // Written again only when the box holds another one: a capture appends no
  // frame that changes nothing.
  const Value storedVersion = box_->get(Key(kSchemaVersionKey));
  if (storedVersion.kind() != ValueKind::Int || storedVersion.asInt() != kSchemaVersion) {
    puts.emplace_back(Key(kSchemaVersionKey), Value(kSchemaVersion));
  }
  std::optional<qint64> highestListed;
  if (order) {
    auto [value, highest] = orderValue(*order);
    puts.emplace_back(Key(kOrderKey), std::move(value));
    highestListed = highest;
  }
  // When deletes follow, their append syncs the file once for both.
  box_->putAll(std::move(puts), deletesWrite ? pellik::WriteSync::WithNextWrite : pellik::WriteSync::Now);
  if (highestListed) highestListed_ = highestListed;

  if (!deletes.empty()) {
    try {
      box_->deleteAll(deletes);
    } catch (...) {
      // The order no longer lists them: only their records are left over.
      unlisted_ = removed;
      throw;
    }
  }
  unlisted_.clear();
}

void HistoryBox::removeUnlisted() {
  QSet<qint64> listed;
  for (const qint64 id : storedOrder()) listed.insert(id);
  std::vector<Key> keys;
  for (const Key& key : box_->keys()) {
    if (key.isInt() && !listed.contains(key.asInt())) keys.push_back(key);
  }
  if (!keys.empty()) box_->deleteAll(keys);
  unlisted_.clear();
}

QList<qint64> HistoryBox::storedOrder() const {
  QList<qint64> ids;
  const Value order = box_->get(Key(kOrderKey));
  ids.reserve(qsizetype(orderSize(order)));
  forEachOrderItem(order, [&](std::int64_t id) {
    if (isValidId(id)) ids.append(id);
  });
  // The order a save writes lists each id once, newest (highest) first:
  // one pass says so. Otherwise the first of each repeated id is kept.
  if (std::adjacent_find(ids.cbegin(), ids.cend(), std::less_equal<>()) == ids.cend()) return ids;
  QList<qint64> unique;
  unique.reserve(ids.size());
  QSet<qint64> seen;
  seen.reserve(ids.size());
  for (const qint64 id : std::as_const(ids)) {
    if (seen.contains(id)) continue;
    seen.insert(id);
    unique.append(id);
  }
  return unique;
}

namespace {

// The entry a stored object (may be null) holds, or nullptr. The adapter
// makes exactly this type: no cast is searched for.
const ClipboardEntry* entryIn(const pellik::Object* object) {
  if (!object || typeid(*object) != typeid(pellik::Boxed<ClipboardEntry>)) return nullptr;
  return &static_cast<const pellik::Boxed<ClipboardEntry>*>(object)->value;
}

const pellik::Object* objectIn(const Value& value) { return value.isObject() ? &value.asObject() : nullptr; }

// The entry stored under `id` when it is one, else none: a record that is
// another entry or an unreadable one is reported.
const ClipboardEntry* listedEntry(qint64 id, const Value& value) {
  if (const ClipboardEntry* entry = entryIn(objectIn(value))) {
    if (entry->id() == id) return entry;
    log().warning(QStringLiteral("Skipping history entry stored under id %1 with id %2").arg(id).arg(entry->id()));
  } else if (const auto* damaged = value.objectAs<UnreadableClipboardEntry>()) {
    log().warning(QStringLiteral("Skipping unreadable history entry %1: %2")
                      .arg(id)
                      .arg(QString::fromStdString(damaged->reason)));
  }
  return nullptr;
}

}  // namespace

QList<ClipboardEntry> HistoryBox::loadEntries() const {
  QList<ClipboardEntry> entries;
  const QList<qint64> order = storedOrder();
  entries.reserve(order.size());
  if (std::adjacent_find(order.cbegin(), order.cend(), std::less_equal<>()) != order.cend()) {
    // An order a save did not write: each id looked up.
    for (const qint64 id : order) {
      if (const ClipboardEntry* entry = listedEntry(id, box_->get(Key(std::int64_t(id))))) entries.append(*entry);
    }
    return entries;
  }
  // The order a save writes lists its ids newest (highest) first, and the
  // box keeps its integer keys in rising order: one walk through the
  // records, beside the order read from its end, finds every listed record.
  // A record's holder and its entry's fields lie together in the entry's
  // block (see ClipboardEntry::takeBoxRoom), apart from the walk's own
  // memory: each is fetched as the walk meets it and read kAhead records
  // later, so that the pass does not wait on each read in turn. The entries
  // come oldest first and are turned round after; what is skipped is
  // reported in the order's order.
  struct Listed {
    qint64 id;
    const Value* value;
    const pellik::Object* object;  // null: the value holds none
  };
  constexpr std::size_t kAhead = 32;
  std::array<Listed, kAhead> ahead;
  std::size_t met = 0, taken = 0;
  std::vector<Listed> skipped;
  const auto take = [&] {
    const Listed& listed = ahead[taken++ % kAhead];
    const ClipboardEntry* entry = entryIn(listed.object);
    if (entry && entry->id() == listed.id) {
      entries.append(*entry);
    } else {
      skipped.push_back(listed);
    }
  };
  qsizetype next = order.size() - 1;
  const qint64* const ids = order.constData();
  box_->forEachRecord([&](const Key& key, const Value& value) {
    if (next < 0 || !key.isInt()) return;
    const qint64 id = key.asInt();
    while (next >= 0 && ids[next] < id) --next;  // listed, not stored
    if (next < 0 || ids[next] != id) return;     // stored, not listed
    --next;
    const pellik::Object* object = objectIn(value);
    if (object) {
      // The holder's type and, after it, the entry's id and count (written).
      __builtin_prefetch(object);
      __builtin_prefetch(reinterpret_cast<const char*>(object) + ClipboardEntry::kBoxRoomBytes, 1);
    }
    if (met - taken == kAhead) take();
    ahead[met++ % kAhead] = {id, &value, object};
  });
  while (taken < met) take();
  std::reverse(entries.begin(), entries.end());
  for (auto it = skipped.crbegin(); it != skipped.crend(); ++it) listedEntry(it->id, *it->value);
  return entries;
}

void HistoryBox::replaceAll(const QList<ClipboardEntry>& entries) {
  QList<qint64> order;
  QSet<qint64> kept;
  order.reserve(entries.size());
  for (const auto& entry : entries) {
    order.append(entry.id());
    kept.insert(entry.id());
  }
  QList<qint64> removed;
  for (const qint64 id : storedOrder()) {
    if (!kept.contains(id)) removed.append(id);
  }
  saveSnapshot(order, removed, entries.isEmpty(), entries);
}

void HistoryBox::setNextId(qint64 id) {
  // Nothing is stored under the id before the entry's save, whose sync
  // takes this write along.
  box_->put(Key(kNextIdKey), Value(id), pellik::WriteSync::WithNextWrite);
}

qint64 HistoryBox::peekNextId() const {
  const Value stored = box_->get(Key(kNextIdKey));
  qint64 last = 0;
  if (stored.kind() == ValueKind::Int && stored.asInt() >= 0 && stored.asInt() <= kMaxStoredId) {
    last = stored.asInt();
  }
  if (!highestListed_) {
    qint64 highest = 0;
    forEachOrderItem(box_->get(Key(kOrderKey)), [&](std::int64_t id) {
      if (isValidId(id)) highest = std::max<qint64>(highest, id);
    });
    highestListed_ = highest;
  }
  last = std::max(last, *highestListed_);
  if (last >= kMaxStoredId) throw pellik::StorageError("No entry ids left");
  return last + 1;
}

}  // namespace quorvane
