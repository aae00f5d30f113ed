#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "box_file_store.h"
#include "pellik/change_stream.h"
#include "key_index.h"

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

    const std::string& name() const { return name_; }
    bool isOpen() const { return open_; }
    // The value type the box was opened with ("dynamic" for Value).
    const std::string& valueTypeName() const { return valueTypeName_; }
    std::type_index valueType() const { return valueType_; }
    const std::string& path() const { return store_->boxPath(); }

    // The stored value (a stored null is null), or `defaultValue` when the
    // key is absent.
    Value get(const Key& key, Value defaultValue = Value()) const;
    bool containsKey(const Key& key) const;
    std::int64_t length() const;
    bool isEmpty() const { return length() == 0; }
    bool isNotEmpty() const { return length() > 0; }
    // Every key, in key order.
    std::vector<Key> keys() const;

    void put(Key key, Value value);
    // One frame per entry, in the given order, in one append. A key named
    // twice ends with its last value.
    void putAll(std::vector<std::pair<Key, Value>> entries);
    // Deletes the keys the box holds; absent keys cost nothing, and a call
    // that names none the box holds writes nothing.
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
    const RecoveryReport& recovery() const { return store_->recovery(); }

private:
    friend class Pellik;
    Box(Pellik& engine, std::string name, std::unique_ptr<BoxFileStore> store, std::type_index valueType,
        std::string valueTypeName);

    void checkThread() const;
    void checkOpen() const;
    void writeFrames(std::vector<Frame> frames);
    void compactIfDue();
    void runCompaction();
    void markClosed();

    Pellik* engine_;
    std::string name_;
    std::unique_ptr<BoxFileStore> store_;
    KeyIndex index_;
    CompactionPolicy policy_ = defaultCompactionPolicy;
    std::type_index valueType_;
    std::string valueTypeName_;
    bool open_ = true;
};

}  // namespace pellik
