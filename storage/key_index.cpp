/*
 * Applies puts and deletions to the live records, held in a skip list for order and in a hash
 * directory that points at the list's nodes for lookup. Loads, single inserts and transactions all
 * pass through applyFrame, which does the dead-frame accounting and queues events, and leaves the
 * two structures to putFrame and eraseKey. Transactions wait in a deque and settle from its front,
 * so the caller must commit or cancel them in the order they began.
 */
#include "key_index.h"

namespace pellik {

// The count is tested first, so a small box is left alone whatever its ratio. With no entries the
// floating-point division gives infinity, so 61 dead frames in an empty box pass.
bool defaultCompactionPolicy(std::int64_t entries, std::int64_t deletedFrames) {
    return deletedFrames > 60 && static_cast<double>(deletedFrames) / static_cast<double>(entries) > 0.15;
}

bool tooManyDeadBytes(std::int64_t fileBytes, std::int64_t deadBytes) {
    return deadBytes > kDeadBytesAllowance && deadBytes > fileBytes - deadBytes;
}

// The pointer leads into the list's node: a later put of the same key overwrites the frame behind
// it, so it must not be kept across writes.
const Frame* KeyIndex::find(const Key& key) const {
    const auto* node = directory_.find(key);
    return node != nullptr ? &node->value : nullptr;
}

bool KeyIndex::PendingChange::adds(const Key& key) {
    if (!addedSetBuilt) {
        addedSet.insert(added.begin(), added.end());
        addedSetBuilt = true;
    }
    return addedSet.count(key) != 0;
}

std::optional<Frame> KeyIndex::putFrame(Frame&& frame) {
    // Hashed before the frame is moved away; the one hash serves both the lookup and the
    // insertion.
    const std::uint64_t hash = directory_.hashOf(frame.key);
    if (auto* existing = directory_.find(frame.key, hash)) {
        std::optional<Frame> old(std::move(existing->value));
        // Replacing in place keeps the node, so neither the order nor the directory has to change.
        existing->value = std::move(frame);
        return old;
    }
    KeySkipList::Node* node = nullptr;
    auto old = list_.insertValue(std::move(frame), &node);
    directory_.insert(node, hash);
    return old;
}

std::optional<Frame> KeyIndex::eraseKey(const Key& key) {
    // The directory reads keys out of the nodes, so its entry must go while the node still exists.
    if (directory_.erase(key) == nullptr) return std::nullopt;
    return list_.erase(key);
}

std::optional<Frame> KeyIndex::applyFrame(Frame&& frame, bool notify) {
    std::optional<Frame> displaced;
    const bool deletion = frame.deleted;
    if (!deletion) {
        if (frame.key.isInt() && frame.key.asInt() > autoIncrement_) autoIncrement_ = frame.key.asInt();
        if (notify && changes_.hasListeners()) {
            // Key and value are copied before the move empties the frame; without listeners the
            // copy is saved.
            BoxChange change{frame.key, frame.value, false};
            displaced = putFrame(std::move(frame));
            changes_.enqueue(std::move(change));
        } else {
            displaced = putFrame(std::move(frame));
        }
    } else {
        displaced = eraseKey(frame.key);
        if (notify && displaced) changes_.enqueue(BoxChange{frame.key, displaced->value, true});
    }
    if (displaced) {
        ++deletedFrames_;
        deadBytes_ += displaced->length;
    }
    if (deletion) deadBytes_ += frame.length;
    return displaced;
}

bool KeyIndex::beginTransaction(std::vector<Frame> frames) {
    PendingChange change;
    change.added.reserve(frames.size());
    for (Frame& frame : frames) {
        Key key = frame.key;
        // Replacements are listed here too, not only new keys; cancelTransaction tells them apart
        // by looking in deleted.
        if (!frame.deleted) change.added.push_back(key);
        auto displaced = applyFrame(std::move(frame), true);
        // Keep the frame that was live before the transaction: when a batch
        // names a key twice, the second displaces a frame that never reached
        // the file, and a cancel must not bring that one back.
        if (displaced) change.deleted.try_emplace(std::move(key), std::move(*displaced));
    }
    if (change.added.empty() && change.deleted.empty()) return false;
    pending_.push_back(std::move(change));
    return true;
}

void KeyIndex::commitTransaction() {
    if (!pending_.empty()) pending_.pop_front();
}

void KeyIndex::cancelTransaction() {
    if (pending_.empty()) return;
    // Taken off the queue first, so that the loops below see only later transactions, oldest
    // first.
    PendingChange canceled = std::move(pending_.front());
    pending_.pop_front();

    for (auto& [key, previous] : canceled.deleted) {
        bool takenOver = false;
        for (PendingChange& later : pending_) {
            auto it = later.deleted.find(key);
            if (it != later.deleted.end()) {
                // The later write displaced our frame; undoing it later must
                // bring back what we displaced.
                it->second = previous;
                takenOver = true;
                break;
            }
            if (later.adds(key)) {
                takenOver = true;
                break;
            }
        }
        if (takenOver) continue;
        BoxChange change{key, previous.deleted ? Value() : previous.value, previous.deleted};
        putFrame(std::move(previous));
        changes_.enqueue(std::move(change));
    }

    for (const Key& key : canceled.added) {
        // The first loop has already dealt with such a key, so here it must not be erased.
        const bool overrode = canceled.deleted.count(key) != 0;
        bool takenOver = false;
        for (PendingChange& later : pending_) {
            auto it = later.deleted.find(key);
            if (it != later.deleted.end()) {
                // The later write displaced a frame that never reached the
                // file; with nothing of ours to restore it must not come back.
                if (!overrode) later.deleted.erase(it);
                takenOver = true;
                break;
            }
            if (later.adds(key)) {
                takenOver = true;
                break;
            }
        }
        if (takenOver || overrode) continue;
        auto removed = eraseKey(key);
        if (removed) changes_.enqueue(BoxChange{key, removed->value, true});
    }
}

std::vector<Frame*> KeyIndex::mutableFrames() {
    std::vector<Frame*> frames;
    frames.reserve(static_cast<size_t>(list_.size()));
    list_.forEachMutable([&](const Key&, Frame& frame) { frames.push_back(&frame); });
    return frames;
}

std::optional<Key> KeyIndex::keyAt(std::int64_t index) const {
    const auto* node = list_.nodeAt(index);
    if (node == nullptr) return std::nullopt;
    return KeySkipList::keyOf(*node);
}

}  // namespace pellik
