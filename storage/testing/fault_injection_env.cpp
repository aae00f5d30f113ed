/*
 * Wraps the files and operations of a base environment so that a chosen call fails on purpose. The
 * environment holds the counters, fault settings and journal, and each FaultyFile refers back to
 * it, so calls are counted across all its files together. A counted call raises its counter first
 * and throws when the new number equals the configured one; otherwise it goes on to the base.
 */
#include "storage/testing/fault_injection_env.h"

#include <algorithm>
#include <cerrno>

namespace pellik {

// Holds a plain reference to the environment, which must therefore outlive every file opened from
// it.
class FaultyFile final : public File {
public:
    FaultyFile(FaultInjectionEnv& env, std::unique_ptr<File> base) : env_(env), base_(std::move(base)) {}

    const std::string& path() const override { return base_->path(); }
    size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) override { return base_->readSome(offset, out); }
    size_t writeSome(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        const std::int64_t n = ++env_.writes_;
        if (n == env_.writeFault_) {
            // With tornBytes_ = 3 and 10 bytes of data, the first 3 reach the base file before the
            // error; with 0 nothing does.
            const size_t torn = std::min(env_.tornBytes_, data.size());
            if (torn > 0) writeFully(*base_, offset, data.first(torn));
            throw FileError("write", path(), EIO);
        }
        // Cutting the data makes this a short write. The caller has to come back for the rest, and
        // each further call raises the write count.
        if (env_.writeCap_ > 0 && data.size() > env_.writeCap_) data = data.first(env_.writeCap_);
        return base_->writeSome(offset, data);
    }
    std::uint64_t size() override { return base_->size(); }
    void truncate(std::uint64_t length) override {
        if (++env_.truncates_ == env_.truncateFault_) throw FileError("truncate", path(), EIO);
        base_->truncate(length);
    }
    void sync() override {
        // Recorded before the fault check, so a failed sync appears in the journal too. File
        // syncs, data syncs and directory syncs share one counter.
        env_.journal_.push_back("sync " + path());
        if (++env_.syncs_ == env_.syncFault_) throw FileError("sync", path(), EIO);
        base_->sync();
    }
    void syncData() override {
        env_.journal_.push_back("sync-data " + path());
        if (++env_.syncs_ == env_.syncFault_) throw FileError("sync", path(), EIO);
        base_->syncData();
    }
    bool tryLockExclusive() override { return base_->tryLockExclusive(); }
    bool isAt(const std::string& path) override { return base_->isAt(path); }

private:
    FaultInjectionEnv& env_;
    std::unique_ptr<File> base_;
};

void FaultInjectionEnv::clearFaults() {
    // Only the settings are reset. Counters and journal keep their state, so a fault set later
    // must be numbered from the running count.
    writeFault_ = syncFault_ = truncateFault_ = renameFault_ = -1;
    tornBytes_ = 0;
    writeCap_ = 0;
    openFault_.clear();
}

std::unique_ptr<File> FaultInjectionEnv::open(const std::string& path, OpenMode mode) {
    // Matches the end of the path. The length check keeps the subtraction from wrapping around on
    // paths shorter than openFault_.
    if (!openFault_.empty() && path.size() >= openFault_.size() &&
        path.compare(path.size() - openFault_.size(), openFault_.size(), openFault_) == 0) {
        throw FileError("open", path, EACCES);
    }
    return std::make_unique<FaultyFile>(*this, base_.open(path, mode));
}

void FaultInjectionEnv::rename(const std::string& from, const std::string& to) {
    journal_.push_back("rename " + from + " " + to);
    // On a fault the base rename is not called, so the file keeps its old name although the
    // journal lists the attempt.
    if (++renames_ == renameFault_) throw FileError("rename", from, EIO);
    base_.rename(from, to);
}

void FaultInjectionEnv::syncDirectory(const std::string& path) {
    journal_.push_back("sync-dir " + path);
    if (++syncs_ == syncFault_) throw FileError("sync directory", path, EIO);
    base_.syncDirectory(path);
}

}  // namespace pellik
