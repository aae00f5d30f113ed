/*
 * Answers a box's reads from an index in memory and carries its writes to both the index and the
 * store on disk. put, putAll and deleteAll turn their arguments into frames and meet in
 * writeFrames, which encodes them, opens an index transaction, appends to the file under the lock,
 * and then commits or cancels. A commit may be followed by a compaction of the file. Reads and
 * writes of records need an open box.
 */
#include "pellik/box.h"

#include <unordered_set>

#include "box_impl.h"
#include "pellik/pellik.h"

namespace pellik {

Box::Box(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here, where Impl is a complete type, as unique_ptr needs to destroy it.
Box::~Box() = default;

void Box::Impl::checkThread() const {
    // A box without an engine has no thread to check against.
    if (engine != nullptr) engine->checkThread();
}

void Box::Impl::checkOpen() const {
    checkThread();
    if (!open) throw StorageError("Box has already been closed.");
}

const std::string& Box::name() const { return impl_->name; }

bool Box::isOpen() const { return impl_->open; }

const std::string& Box::valueTypeName() const { return impl_->valueTypeName; }

std::type_index Box::valueType() const { return impl_->valueType; }

const std::string& Box::path() const { return impl_->store->boxPath(); }

const RecoveryReport& Box::recovery() const { return impl_->store->recovery(); }

Value Box::get(const Key& key, Value defaultValue) const {
    impl_->checkOpen();
    const Frame* frame = impl_->index.find(key);
    // The default is used only if the key is absent; a stored empty value is returned as it is.
    return frame != nullptr ? frame->value : std::move(defaultValue);
}

bool Box::containsKey(const Key& key) const {
    impl_->checkOpen();
    return impl_->index.find(key) != nullptr;
}

std::int64_t Box::length() const {
    impl_->checkOpen();
    return impl_->index.length();
}

std::vector<Key> Box::keys() const {
    impl_->checkOpen();
    // A copy, so the caller may change the box while going through the list.
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(impl_->index.length()));
    impl_->index.forEach([&](const Key& key, const Frame&) { keys.push_back(key); });
    return keys;
}

void Box::visitRecords(void (*visit)(const void*, const Key&, const Value&), const void* context) const {
    impl_->checkOpen();
    impl_->index.forEach([&](const Key& key, const Frame& frame) { visit(context, key, frame.value); });
}

std::int64_t Box::deletedFrameCount() const {
    impl_->checkOpen();
    return impl_->index.deletedFrameCount();
}

void Box::put(Key key, Value value, WriteSync sync) {
    std::vector<Frame> frames;
    frames.push_back(Frame::put(std::move(key), std::move(value)));
    impl_->writeFrames(std::move(frames), sync);
}

void Box::putAll(std::vector<std::pair<Key, Value>> entries, WriteSync sync) {
    std::vector<Frame> frames;
    frames.reserve(entries.size());
    for (auto& [key, value] : entries) frames.push_back(Frame::put(std::move(key), std::move(value)));
    impl_->writeFrames(std::move(frames), sync);
}

void Box::deleteAll(const std::vector<Key>& keys) {
    // Checked here as well as in writeFrames, because the index is read first.
    impl_->checkOpen();
    std::vector<Frame> frames;
    std::unordered_set<Key, KeyHash> named;
    for (const Key& key : keys) {
        // Absent and repeated keys get no frame: for a, a, b with b absent, one deletion is
        // written.
        if (impl_->index.find(key) != nullptr && named.insert(key).second) frames.push_back(Frame::deletion(key));
    }
    if (frames.empty()) return;
    impl_->writeFrames(std::move(frames), WriteSync::Now);
}

void Box::Impl::writeFrames(std::vector<Frame> frames, WriteSync sync) {
    checkOpen();
    if (frames.empty()) return;
    // Encoded before the index changes: a value the format cannot hold fails
    // here and never shows in the box or its change stream.
    const auto bytes = store->encodeFrames(frames);
    if (!index.beginTransaction(std::move(frames))) return;
    try {
        // The index transaction is already open here, so a failed append must be cancelled before
        // the error goes on, or the index would hold frames the file lacks.
        store->lock().runWrite([&] { store->append(bytes, sync); });
    } catch (...) {
        index.cancelTransaction();
        index.changes().deliver();
        throw;
    }
    index.commitTransaction();
    // Comes after the commit, so the compaction works on the settled index, and before the
    // delivery of changes.
    compactIfDue();
    index.changes().deliver();
}

void Box::Impl::compactIfDue() {
    // Either trigger is enough: the policy judges by frame counts, the other by dead bytes against
    // the file size.
    if (!policy(index.length(), index.deletedFrameCount()) &&
        !tooManyDeadBytes(store->writeOffset(), index.deadByteCount())) {
        return;
    }
    // The write itself is done and stays done; a compaction that fails only
    // leaves dead frames behind for the next one.
    try {
        runCompaction();
    } catch (const std::exception& e) {
        notices->notice("Could not compact box \"" + name + "\": " + e.what());
    }
}

void Box::Impl::runCompaction() {
    if (store->compactionRunning()) return;
    store->lock().runExclusive([&] { store->compact(index.mutableFrames()); });
    // Reached only if compact did not throw, so a failed compaction keeps its count and can be
    // tried again.
    index.resetDeletedFrameCount();
}

void Box::compact() {
    impl_->checkOpen();
    if (impl_->index.deletedFrameCount() == 0) return;
    impl_->runCompaction();
}

void Box::Impl::markClosed() {
    open = false;
    index.close();
}

void Box::close() {
    impl_->checkThread();
    // A second close does nothing.
    if (!impl_->open) return;
    impl_->markClosed();
    // The engine lets go of the box before the store closes, so an error in the store still leaves
    // the box closed and forgotten.
    if (impl_->engine != nullptr) impl_->engine->forget(impl_->name, this);
    impl_->store->lock().runExclusive([&] { impl_->store->close(); });
}

void Box::deleteFromDisk() {
    impl_->checkThread();
    // Also works on a box already closed, which then only has its files deleted.
    if (impl_->open) {
        impl_->markClosed();
        if (impl_->engine != nullptr) impl_->engine->forget(impl_->name, this);
    }
    impl_->store->lock().runExclusive([&] { impl_->store->deleteFromDisk(); });
}

ChangeStream::Subscription Box::watch(ChangeStream::Listener onChange, std::function<void()> onDone) {
    impl_->checkOpen();
    return impl_->index.changes().listen(std::move(onChange), std::move(onDone));
}

}  // namespace pellik
