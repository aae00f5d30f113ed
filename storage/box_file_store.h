#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame.h"
#include "key_index.h"
#include "lock_file.h"
#include "pellik/box_cipher.h"
#include "pellik/box_options.h"
#include "pellik/byte_writer.h"
#include "pellik/file_env.h"
#include "pellik/notice_sink.h"
#include "pellik/recovery_report.h"
#include "read_write_lock.h"

namespace pellik {

class AdapterRegistry;

// The file backend of one open box: its ".pellik" file of frames and the
// held ".lock" file. Made by BoxFileFactory with the lock already taken.
// The box runs its writes under lock().runWrite and compaction, close and
// delete under lock().runExclusive.
class BoxFileStore {
public:
    BoxFileStore(FileEnv& env, NoticeSink& notices, std::string name, std::string directory,
                 std::shared_ptr<const BoxCipher> cipher, std::unique_ptr<BoxLock> lock, std::unique_ptr<File> boxFile);
    ~BoxFileStore();
    BoxFileStore(const BoxFileStore&) = delete;
    BoxFileStore& operator=(const BoxFileStore&) = delete;

    const std::string& name() const { return name_; }
    const std::string& boxPath() const { return boxPath_; }
    const std::string& compactionPath() const { return compactionPath_; }
    const std::string& lockPath() const;
    const BoxCipher* cipher() const { return cipher_.get(); }
    ReadWriteLock& lock() { return rwLock_; }

    // Loads the box file into `index` (no events; see loadBoxFile). At the
    // first frame that cannot be read, gives the notice "Recovering corrupted
    // box.", moves the bytes from there on to a side file and cuts the box
    // file there. An error met in a frame that passed its CRC fails the open
    // and changes no file.
    // `registry` must outlive the store. Called once.
    void initialize(const AdapterRegistry& registry, KeyIndex& index);
    const RecoveryReport& recovery() const { return recovery_; }

    // Encodes `frames` for appending at the current write offset and sets
    // each frame's length and offset. Raises StorageError, changing nothing,
    // when a frame cannot be encoded. The bytes stay valid until the next
    // call.
    std::span<const std::uint8_t> encodeFrames(std::vector<Frame>& frames);
    // Writes `bytes` at the write offset. When the box syncs its writes,
    // syncs the file's data too, unless `sync` leaves that to the next
    // synced append (whose sync then covers these bytes as well). On
    // failure the file is cut back to the write offset, so it is exactly as
    // before and the next write lands where this one should have; the error
    // is rethrown.
    void append(std::span<const std::uint8_t> bytes, WriteSync sync = WriteSync::Now);
    void setOptions(const BoxOptions& options) { options_ = options; }
    const BoxOptions& options() const { return options_; }
    // The length of the valid part of the box file.
    std::int64_t writeOffset() const { return writeOffset_; }

    // Rewrites the box file with exactly `frames` (the index's live frames,
    // taken inside the exclusive section) and swaps it in: the new file is
    // synced before it replaces the old one by rename, the folder after.
    // On success the frames get their new offsets. On failure the partial
    // compaction file is removed and the box file and frames are unchanged.
    void compact(const std::vector<Frame*>& frames);
    bool compactionRunning() const { return compacting_; }

    // Closes the box file (syncing an append still waiting for its sync)
    // and removes the lock file while still holding it. Later calls do
    // nothing.
    void close();
    // close(), but removes the box file first (a compaction file left
    // behind stays).
    void deleteFromDisk();
    bool isClosed() const { return !boxFile_; }

private:
    void checkOpen() const;
    // Copies `tail`, the bytes from the first damaged frame on, to a new side file.
    void setAside(std::span<const std::uint8_t> tail);

    FileEnv& env_;
    NoticeSink& notices_;
    std::string name_;
    std::string directory_;
    std::string boxPath_;
    std::string compactionPath_;
    std::shared_ptr<const BoxCipher> cipher_;
    std::unique_ptr<BoxLock> lock_;
    std::unique_ptr<File> boxFile_;
    ReadWriteLock rwLock_;
    const AdapterRegistry* registry_ = nullptr;
    std::optional<ByteWriter> writer_;
    // The plain bytes of a value before they are encrypted.
    std::optional<ByteWriter> plain_;
    std::int64_t writeOffset_ = 0;
    // A failed write whose bytes could not be cut off: they must go before
    // anything else is written.
    bool dirtyTail_ = false;
    // Bytes appended with WriteSync::WithNextWrite that no sync covers yet.
    bool unsynced_ = false;
    bool compacting_ = false;
    BoxOptions options_;
    RecoveryReport recovery_;
};

}  // namespace pellik
