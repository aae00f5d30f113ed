#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pellik/file_env.h"

namespace pellik {

// A FileEnv for tests that passes every call to a real one but can make the
// Nth write, sync, truncate or rename fail, tear a write after some bytes,
// or cap every write call to a few bytes so that callers must loop. Counts
// start from the moment a fault is armed; 1 means the very next call.
class FaultInjectionEnv final : public FileEnv {
public:
    explicit FaultInjectionEnv(FileEnv& base = FileEnv::posix()) : base_(base) {}

    // The nth write call fails with EIO after writing `bytesFirst` bytes of
    // its data (0: nothing reaches the file).
    void failWrite(int nth, size_t bytesFirst = 0) {
        writeFault_ = writes_ + nth;
        tornBytes_ = bytesFirst;
    }
    // Every write call moves at most `maxBytes` bytes (0: no cap).
    void capWrites(size_t maxBytes) { writeCap_ = maxBytes; }
    void failSync(int nth) { syncFault_ = syncs_ + nth; }
    void failTruncate(int nth) { truncateFault_ = truncates_ + nth; }
    void failRename(int nth) { renameFault_ = renames_ + nth; }
    // Opens of a path ending in `suffix` fail with EACCES.
    void failOpen(std::string suffix) { openFault_ = std::move(suffix); }
    void clearFaults();

    std::int64_t writes() const { return writes_; }
    // Every sync, data sync, directory sync, rename and remove, in call
    // order, as "sync <path>", "sync-data <path>", "sync-dir <path>",
    // "rename <from> <to>", "remove <path>".
    const std::vector<std::string>& journal() const { return journal_; }
    void clearJournal() { journal_.clear(); }
    std::int64_t syncs() const { return syncs_; }

    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
    bool exists(const std::string& path) override { return base_.exists(path); }
    void remove(const std::string& path) override {
        journal_.push_back("remove " + path);
        base_.remove(path);
    }
    void rename(const std::string& from, const std::string& to) override;
    void createDirectories(const std::string& path) override { base_.createDirectories(path); }
    bool isDirectory(const std::string& path) override { return base_.isDirectory(path); }
    void syncDirectory(const std::string& path) override;

private:
    friend class FaultyFile;

    FileEnv& base_;
    std::int64_t writes_ = 0, syncs_ = 0, truncates_ = 0, renames_ = 0;
    std::int64_t writeFault_ = -1, syncFault_ = -1, truncateFault_ = -1, renameFault_ = -1;
    size_t tornBytes_ = 0;
    size_t writeCap_ = 0;
    std::string openFault_;
    std::vector<std::string> journal_;
};

}  // namespace pellik
