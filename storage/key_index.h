#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frame.h"
#include "key_directory.h"
#include "key_order.h"
#include "pellik/change_stream.h"
#include "skip_list.h"

namespace pellik {

// A record's key is stored once, in its frame.
struct FrameKey {
    const Key& operator()(const Frame& frame) const { return frame.key; }
};
using KeySkipList = IndexableSkipList<Key, Frame, BoxKeyCompare, FrameKey>;
// A node is its frame (key, value, offset, length, flags and the level
// count in 48 bytes) and its links.
static_assert(sizeof(KeySkipList::Node) == 48);

// When a box is compacted: given its live records and the dead frames its
// file holds. The default rule compacts once there are more than 60 dead
// frames and they outnumber 15 % of the records.
using CompactionPolicy = std::function<bool(std::int64_t entries, std::int64_t deletedFrames)>;
bool defaultCompactionPolicy(std::int64_t entries, std::int64_t deletedFrames);

// Counting frames misses one large record rewritten often: its dead copies
// grow the file without bound while their count stays low. So a box is also
// compacted once its dead bytes outweigh its live bytes and 1 MiB, which
// keeps the file within twice its live bytes plus 1 MiB.
inline constexpr std::int64_t kDeadBytesAllowance = 1 << 20;
bool tooManyDeadBytes(std::int64_t fileBytes, std::int64_t deadBytes);

// Every live record of an open box, in key order: key -> the frame that
// holds its current value. Writes go through transactions: begun before the
// bytes reach the file (the index changes at once), then committed, or
// cancelled when the file write failed, which puts the index back while
// keeping later pending transactions consistent. It also counts the dead
// frames of the box file and keeps the box's change stream.
//
// Loading a box file feeds it frames as a FrameSink, without events.
class KeyIndex final : public FrameSink {
public:
    // The change stream reports its listeners' failures to `notices`.
    explicit KeyIndex(NoticeSink& notices = standardOutputNotices()) : changes_(notices) {}

    std::int64_t length() const { return list_.size(); }
    // The frame holding `key`, or nullptr.
    const Frame* find(const Key& key) const;
    // The same, for a load to set the frame's value once it is decoded.
    Frame* findMutable(const Key& key) { return const_cast<Frame*>(find(key)); }
    // The highest integer key ever put; -1 before the first.
    std::int64_t autoIncrement() const { return autoIncrement_; }
    // Frames in the box file that no longer hold a live record.
    std::int64_t deletedFrameCount() const { return deletedFrames_; }
    // Their bytes, with those of the deletion frames (which hold nothing
    // live either).
    std::int64_t deadByteCount() const { return deadBytes_; }
    // After a compaction: the file holds live frames only.
    void resetDeletedFrameCount() {
        deletedFrames_ = 0;
        deadBytes_ = 0;
    }

    // Applies one frame: a put inserts or replaces, a deletion removes. A
    // displaced frame counts as dead and is returned. With `notify`, emits
    // the change (nothing for the deletion of an absent key).
    std::optional<Frame> insertFrame(Frame&& frame, bool notify = true) { return applyFrame(std::move(frame), notify); }
    // FrameSink: a frame read from the box file.
    void add(Frame frame) override { applyFrame(std::move(frame), false); }

    // Applies `frames` in order and queues the transaction. False, with
    // nothing queued, when no frame changed anything (only deletions of
    // absent keys): then nothing must be written.
    bool beginTransaction(std::vector<Frame> frames);
    // The oldest pending transaction reached the file.
    void commitTransaction();
    // The oldest pending transaction failed to reach the file: undo it,
    // emitting the reverse changes, unless a later pending transaction has
    // since taken the key over. Dead-frame count and auto-increment stay.
    void cancelTransaction();
    size_t pendingTransactions() const { return pending_.size(); }

    // Calls f(key, frame) in key order.
    template <class F>
    void forEach(F&& f) const {
        list_.forEach(std::forward<F>(f));
    }
    // Calls f(frame) for every frame in key order; f may change the value.
    template <class F>
    void forEachMutableFrame(F&& f) {
        list_.forEachMutable([&](const Key&, Frame& frame) { f(frame); });
    }
    // The frames in key order, for compaction to copy and then move.
    std::vector<Frame*> mutableFrames();
    // The key at 0-based position `index` in key order, or nothing.
    std::optional<Key> keyAt(std::int64_t index) const;

    ChangeStream& changes() { return changes_; }
    // Ends the change stream.
    void close() { changes_.close(); }

    // For tests: the skip list's structural check (empty when sound).
    std::string checkStructure() const { return list_.checkStructure(); }
    int height() const { return list_.height(); }

private:
    struct PendingChange {
        std::vector<Key> added;
        std::unordered_map<Key, Frame, KeyHash> deleted;
        // Whether `key` is in added; only cancel asks, so it is built then.
        bool adds(const Key& key);
        std::unordered_set<Key, KeyHash> addedSet;
        bool addedSetBuilt = false;
    };

    // Puts a frame that is not a deletion, keeping the directory in step.
    std::optional<Frame> putFrame(Frame&& frame);
    // insertFrame without moving the frame through each step.
    std::optional<Frame> applyFrame(Frame&& frame, bool notify);
    std::optional<Frame> eraseKey(const Key& key);

    KeySkipList list_;
    // Key -> node, so that reads and replacements skip the list's search;
    // the list keeps the order.
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const { return a == b; }
    };
    struct NodeKey {
        const Key& operator()(const KeySkipList::Node& node) const { return KeySkipList::keyOf(node); }
    };
    KeyDirectory<KeySkipList::Node, Key, NodeKey, KeyHash, KeyEqual> directory_;
    std::deque<PendingChange> pending_;
    ChangeStream changes_;
    std::int64_t deletedFrames_ = 0;
    std::int64_t deadBytes_ = 0;
    std::int64_t autoIncrement_ = -1;
};

}  // namespace pellik
