/*
 * Keeps a box file and the offsets of its in-memory frames in step through loading, appending,
 * compacting and closing. Everything turns on writeOffset_, the end of the valid bytes: loading
 * sets it, encoding hands out offsets from it, a successful append moves it and compaction
 * recomputes it. A box must be initialised before frames are encoded, and encoded bytes must be
 * appended before the next encoding or compaction, or their offsets no longer hold. A null
 * boxFile_ means closed.
 */
#include "box_file_store.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "box_load.h"
#include "compaction.h"

namespace pellik {

namespace {

// Closing the box file a compaction replaced frees its blocks and pages:
// milliseconds of kernel work for a file of a few megabytes, which nothing
// needs to wait for. A short-lived thread does it; when none can be had,
// the file is closed here all the same.
void closeInBackground(std::unique_ptr<File> file) {
    try {
        // The lambda owns the file before the thread starts, so when the constructor throws,
        // destroying the lambda closes the file.
        std::thread([replaced = std::move(file)]() mutable { replaced.reset(); }).detach();
    } catch (const std::system_error&) {
    }
}

}  // namespace

BoxFileStore::BoxFileStore(FileEnv& env, NoticeSink& notices, std::string name, std::string directory,
                           std::shared_ptr<const BoxCipher> cipher, std::unique_ptr<BoxLock> lock,
                           std::unique_ptr<File> boxFile)
    : env_(env),
      notices_(notices),
      name_(std::move(name)),
      directory_(std::move(directory)),
      boxPath_(directory_ + "/" + name_ + ".pellik"),
      compactionPath_(directory_ + "/" + name_ + ".pellikc"),
      cipher_(std::move(cipher)),
      lock_(std::move(lock)),
      boxFile_(std::move(boxFile)) {
    // Provisional: initialize replaces it with the end of the frames it could read.
    writeOffset_ = static_cast<std::int64_t>(boxFile_->size());
}

BoxFileStore::~BoxFileStore() {
    try {
        close();
    } catch (const std::exception& e) {
        notices_.notice(std::string("Could not close box \"") + name_ + "\": " + e.what());
    }
}

const std::string& BoxFileStore::lockPath() const { return lock_->path(); }

void BoxFileStore::checkOpen() const {
    if (!boxFile_) throw StorageError("Box has already been closed.");
}

void BoxFileStore::initialize(const AdapterRegistry& registry, KeyIndex& index) {
    checkOpen();
    // registry_ doubles as the initialised mark; it is set before the load, so a failed load
    // cannot be retried on this store.
    if (registry_ != nullptr) throw StorageError("The box \"" + name_ + "\" was initialised twice.");
    registry_ = &registry;
    writer_.emplace(&registry);

    const LoadedBox loaded = loadBoxFile(*boxFile_, boxFile_->size(), index, registry, cipher_.get());
    if (loaded.damagedAt == -1) {
        writeOffset_ = loaded.bytesRead;
        return;
    }
    notices_.notice("Recovering corrupted box.");
    const std::int64_t bad = loaded.damagedAt;
    // With 1000 bytes read and damage at 700, 300 bytes go to the side file and the box file is
    // cut to 700, where the next append lands.
    setAside(readAt(*boxFile_, static_cast<std::uint64_t>(bad), static_cast<size_t>(loaded.bytesRead - bad)));
    boxFile_->truncate(static_cast<std::uint64_t>(bad));
    boxFile_->sync();
    writeOffset_ = bad;
}

void BoxFileStore::setAside(std::span<const std::uint8_t> tail) {
    const std::string base = boxPath_ + ".corrupt";
    std::unique_ptr<File> side;
    std::string path;
    for (int n = 0; !side; ++n) {
        path = n == 0 ? base : base + "." + std::to_string(n);
        try {
            side = env_.open(path, OpenMode::CreateNew);
        } catch (const FileError& e) {
            // Only a taken name moves on to the next one (.corrupt, .corrupt.1 and so on), so
            // earlier side files are kept; any other error, or a taken name at n = 10000, is
            // final.
            if (e.code() != EEXIST || n >= 10000) throw;
        }
    }
    try {
        writeFully(*side, 0, tail);
        side->sync();
        env_.syncDirectory(directory_);
    } catch (...) {
        // The box file is not cut unless its tail is safe elsewhere.
        side.reset();
        env_.remove(path);
        throw;
    }
    recovery_.bytesSetAside = static_cast<std::int64_t>(tail.size());
    recovery_.sideFile = path;
}

std::span<const std::uint8_t> BoxFileStore::encodeFrames(std::vector<Frame>& frames) {
    checkOpen();
    if (!writer_) throw StorageError("The box \"" + name_ + "\" was not initialised.");
    // A buffer grown by one huge write is not kept for the small ones after.
    if (writer_->bufferSize() > (1u << 20)) writer_.emplace(registry_);
    if (plain_ && plain_->bufferSize() > (1u << 20)) plain_.emplace(registry_);
    if (cipher_ && !plain_) plain_.emplace(registry_);
    writer_->truncate(0);
    std::int64_t offset = writeOffset_;
    for (Frame& frame : frames) {
        try {
            frame.length =
                static_cast<std::uint32_t>(writeFrame(*writer_, frame, cipher_.get(), plain_ ? &*plain_ : nullptr));
        } catch (...) {
            writer_->truncate(0);
            throw;
        }
        // Assumes the bytes are appended next: from a write offset of 500, frames of 40 and 60
        // bytes get 500 and 540. writeOffset_ itself stays at 500 until append succeeds.
        frame.offset = offset;
        offset += frame.length;
    }
    return writer_->bytes();
}

void BoxFileStore::append(std::span<const std::uint8_t> bytes, WriteSync sync) {
    checkOpen();
    // Writing over leftovers could leave some of them past the end of a shorter new write. If this
    // cut fails too, the flag stays set and nothing is written.
    if (dirtyTail_) {
        boxFile_->truncate(static_cast<std::uint64_t>(writeOffset_));
        dirtyTail_ = false;
    }
    try {
        writeFully(*boxFile_, static_cast<std::uint64_t>(writeOffset_), bytes);
        // A failed sync counts as a failed write: the bytes are cut off again.
        if (options_.syncWrites && sync == WriteSync::Now) boxFile_->syncData();
    } catch (...) {
        try {
            boxFile_->truncate(static_cast<std::uint64_t>(writeOffset_));
        } catch (const std::exception& e) {
            dirtyTail_ = true;
            notices_.notice("Could not cut a failed write off box \"" + name_ + "\": " + e.what());
        }
        throw;
    }
    writeOffset_ += static_cast<std::int64_t>(bytes.size());
    // A sync covers the whole file, so an append synced now also settles the ones left waiting.
    if (options_.syncWrites) unsynced_ = sync == WriteSync::WithNextWrite;
}

void BoxFileStore::compact(const std::vector<Frame*>& frames) {
    checkOpen();
    compacting_ = true;
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clearFlag{compacting_};

    std::vector<const Frame*> view(frames.begin(), frames.end());
    std::unique_ptr<File> out = env_.open(compactionPath_, OpenMode::ReadWriteTruncate);
    std::vector<std::int64_t> offsets;
    try {
        offsets = writeCompactedFrames(*boxFile_, *out, view);
        // Without this sync a crash after the rename could leave the box's name on a file whose
        // data never reached the disk.
        out->sync();
        env_.rename(compactionPath_, boxPath_);
    } catch (...) {
        out.reset();
        try {
            env_.remove(compactionPath_);
        } catch (const std::exception& e) {
            notices_.notice("Could not remove \"" + compactionPath_ + "\": " + e.what());
        }
        throw;
    }
    // The new file is the box file now, whatever happens below.
    try {
        env_.syncDirectory(directory_);
    } catch (const std::exception& e) {
        notices_.notice(std::string("Could not sync the box folder after compacting: ") + e.what());
    }
    std::unique_ptr<File> replaced = std::move(boxFile_);
    try {
        boxFile_ = env_.open(boxPath_, OpenMode::ReadWrite);
    } catch (const std::exception&) {
        boxFile_ = std::move(out);  // the same file, under its old name
    }
    closeInBackground(std::move(replaced));
    std::int64_t end = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        // A frame marked -1 keeps its offset and adds nothing to the end. Offsets 0 and 80 with
        // lengths 80 and 50 give an end of 130; no frames give 0.
        if (offsets[i] == -1) continue;
        frames[i]->offset = offsets[i];
        end = std::max(end, offsets[i] + frames[i]->length);
    }
    writeOffset_ = end;
    dirtyTail_ = false;
    // The new file was synced whole.
    unsynced_ = false;
}

void BoxFileStore::close() {
    if (!boxFile_) return;
    if (unsynced_) {
        // A write left for a next one that never came.
        try {
            boxFile_->syncData();
        } catch (const std::exception& e) {
            notices_.notice("Could not sync box \"" + name_ + "\" on closing: " + e.what());
        }
        unsynced_ = false;
    }
    // The file is closed before the lock goes, so no other process can take the lock while this
    // one still has the file open.
    boxFile_.reset();
    writer_.reset();
    plain_.reset();
    lock_->releaseAndRemove(env_);
}

void BoxFileStore::deleteFromDisk() {
    if (!boxFile_) {
        // Closed before: the box file may only go while its lock is ours again.
        auto lock = BoxLock::acquire(env_, lock_->path(), name_);
        env_.remove(boxPath_);
        lock->releaseAndRemove(env_);
        return;
    }
    // No sync here, even for a waiting append: its bytes go with the file.
    boxFile_.reset();
    writer_.reset();
    // Still holding the lock: nobody can have opened the box meanwhile.
    env_.remove(boxPath_);
    lock_->releaseAndRemove(env_);
}

}  // namespace pellik
