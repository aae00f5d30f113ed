#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "pellik/box_options.h"
#include "pellik/change_stream.h"
#include "pellik/key.h"
#include "pellik/recovery_report.h"
#include "pellik/value.h"

namespace pellik {

class Pellik;

// An open box: a key-value store whose records all live in memory, backed
// by one box file. Keys are integers or strings; values are anything the
// engine's registry can write. Every write is one frame per record, encoded
// into one buffer and appended with one write; the records change in memory
// at once, and are put back as they were when the write fails.
//
// Boxes are made by Pellik::openBox and used from the thread that
// initialised the engine; any other thread gets a StorageError. After close
// or deleteFromDisk every operation but those two raises StorageError "Box
// has already been closed.".
class Box {
public:
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    const std::string& name() const;
    bool isOpen() const;
    // The value type the box was opened with ("dynamic" for Value).
    const std::string& valueTypeName() const;
    std::type_index valueType() const;
    const std::string& path() const;

    // The stored value (a stored null is null), or `defaultValue` when the
    // key is absent.
    Value get(const Key& key, Value defaultValue = Value()) const;
    bool containsKey(const Key& key) const;
    std::int64_t length() const;
    bool isEmpty() const { return length() == 0; }
    bool isNotEmpty() const { return length() > 0; }
    // Every key, in key order.
    std::vector<Key> keys() const;
    // Calls visit(key, value) for every record, in key order, without a
    // lookup per key. `visit` must not change the box.
    template <class F>
    void forEachRecord(F&& visit) const {
        using Visitor = std::remove_reference_t<F>;
        visitRecords([](const void* context, const Key& key,
                        const Value& value) { (*static_cast<Visitor*>(const_cast<void*>(context)))(key, value); },
                     std::addressof(visit));
    }

    // `sync` matters only in a box that syncs its writes (see WriteSync).
    void put(Key key, Value value, WriteSync sync = WriteSync::Now);
    // One frame per entry, in the given order, in one append. A key named
    // twice ends with its last value.
    void putAll(std::vector<std::pair<Key, Value>> entries, WriteSync sync = WriteSync::Now);
    // Deletes the keys the box holds; absent keys cost nothing, and a call
    // that names none the box holds writes nothing (and syncs nothing).
    void deleteAll(const std::vector<Key>& keys);
    void remove(const Key& key) { deleteAll({key}); }

    // Rewrites the box file without dead frames. Does nothing when there are
    // none. A failure leaves the box file and the box as they were.
    void compact();
    // The dead frames its file holds now.
    std::int64_t deletedFrameCount() const;

    // Closes the box and its files; the ".lock" file goes. Closing a closed
    // box does nothing.
    void close();
    // Closes the box and deletes its box file.
    void deleteFromDisk();

    // Subscribes to the box's changes from now on (see ChangeStream). The
    // subscription ends when cancelled or destroyed; `onDone` runs when the
    // box closes.
    ChangeStream::Subscription watch(ChangeStream::Listener onChange, std::function<void()> onDone = {});

    // What opening the box repaired.
    const RecoveryReport& recovery() const;

private:
    friend class Pellik;
    friend class PendingBox;
    // The box's file, index and state, private to the engine (box_impl.h).
    struct Impl;
    explicit Box(std::unique_ptr<Impl> impl);
    void visitRecords(void (*visit)(const void*, const Key&, const Value&), const void* context) const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace pellik
