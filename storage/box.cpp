#include "pellik/box.h"

#include <unordered_set>

#include "engine_log.h"
#include "pellik/pellik.h"

namespace pellik {

Box::Box(Pellik& engine, std::string name, std::unique_ptr<BoxFileStore> store, std::type_index valueType,
         std::string valueTypeName)
    : engine_(&engine),
      name_(std::move(name)),
      store_(std::move(store)),
      valueType_(valueType),
      valueTypeName_(std::move(valueTypeName)) {}

Box::~Box() = default;

void Box::checkThread() const {
    if (engine_ != nullptr) engine_->checkThread();
}

void Box::checkOpen() const {
    checkThread();
    if (!open_) throw StorageError("Box has already been closed.");
}

Value Box::get(const Key& key, Value defaultValue) const {
    checkOpen();
    const Frame* frame = index_.find(key);
    return frame != nullptr ? frame->value : std::move(defaultValue);
}

bool Box::containsKey(const Key& key) const {
    checkOpen();
    return index_.find(key) != nullptr;
}

std::int64_t Box::length() const {
    checkOpen();
    return index_.length();
}

std::vector<Key> Box::keys() const {
    checkOpen();
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(index_.length()));
    index_.forEach([&](const Key& key, const Frame&) { keys.push_back(key); });
    return keys;
}

std::int64_t Box::deletedFrameCount() const {
    checkOpen();
    return index_.deletedFrameCount();
}

void Box::put(Key key, Value value) {
    std::vector<Frame> frames;
    frames.push_back(Frame::put(std::move(key), std::move(value)));
    writeFrames(std::move(frames));
}

void Box::putAll(std::vector<std::pair<Key, Value>> entries) {
    std::vector<Frame> frames;
    frames.reserve(entries.size());
    for (auto& [key, value] : entries) frames.push_back(Frame::put(std::move(key), std::move(value)));
    writeFrames(std::move(frames));
}

void Box::deleteAll(const std::vector<Key>& keys) {
    checkOpen();
    std::vector<Frame> frames;
    std::unordered_set<Key, KeyHash> named;
    for (const Key& key : keys) {
        if (index_.find(key) != nullptr && named.insert(key).second) frames.push_back(Frame::deletion(key));
    }
    if (frames.empty()) return;
    writeFrames(std::move(frames));
}

void Box::writeFrames(std::vector<Frame> frames) {
    checkOpen();
    if (frames.empty()) return;
    // Encoded before the index changes: a value the format cannot hold fails
    // here and never shows in the box or its change stream.
    const auto bytes = store_->encodeFrames(frames);
    if (!index_.beginTransaction(std::move(frames))) return;
    try {
        store_->lock().runWrite([&] { store_->append(bytes); });
    } catch (...) {
        index_.cancelTransaction();
        index_.changes().deliver();
        throw;
    }
    index_.commitTransaction();
    compactIfDue();
    index_.changes().deliver();
}

void Box::compactIfDue() {
    if (!policy_(index_.length(), index_.deletedFrameCount())) return;
    // The write itself is done and stays done; a compaction that fails only
    // leaves dead frames behind for the next one.
    try {
        runCompaction();
    } catch (const std::exception& e) {
        logEngineWarning("Could not compact box \"" + name_ + "\": " + e.what());
    }
}

void Box::runCompaction() {
    if (store_->compactionRunning()) return;
    store_->lock().runExclusive([&] { store_->compact(index_.mutableFrames()); });
    index_.resetDeletedFrameCount();
}

void Box::compact() {
    checkOpen();
    if (index_.deletedFrameCount() == 0) return;
    runCompaction();
}

void Box::markClosed() {
    open_ = false;
    index_.close();
}

void Box::close() {
    checkThread();
    if (!open_) return;
    markClosed();
    if (engine_ != nullptr) engine_->forget(name_, this);
    store_->lock().runExclusive([&] { store_->close(); });
}

void Box::deleteFromDisk() {
    checkThread();
    if (open_) {
        markClosed();
        if (engine_ != nullptr) engine_->forget(name_, this);
    }
    store_->lock().runExclusive([&] { store_->deleteFromDisk(); });
}

ChangeStream::Subscription Box::watch(ChangeStream::Listener onChange, std::function<void()> onDone) {
    checkOpen();
    return index_.changes().listen(std::move(onChange), std::move(onDone));
}

}  // namespace pellik
