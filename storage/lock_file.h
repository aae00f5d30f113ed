#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pellik/file_env.h"

namespace pellik {

// What a box's ".lock" file says while the box is open: whether it was
// opened from an isolated engine. This program always writes
// {"isolated":false}.
struct LockFileRecord {
    bool isolated = false;

    // The compact JSON text {"isolated":false} (or true), UTF-8, no line break.
    std::string encode() const;
    // Text that is not a JSON map with a boolean "isolated" reads as
    // {"isolated": false}; decoding never fails.
    static LockFileRecord decode(std::string_view text);
};

// The exclusive hold of one box's ".lock" file. Nothing of a box's files is
// read, repaired or rewritten before this hold is taken, and the lock file
// is removed only while it is held, so a second process can never disturb a
// box that another process has open.
class BoxLock {
public:
    // Opens the lock file (creating it 0600 when missing, never emptying it)
    // and takes a non-blocking exclusive lock on it. When another process
    // holds it, raises StorageError naming `boxName` and leaves the file as it
    // is. If the file was removed or replaced between the open and the lock,
    // tries again on the new one.
    static std::unique_ptr<BoxLock> acquire(FileEnv& env, const std::string& path, const std::string& boxName);

    // The record the file held before this process took it (the previous
    // owner's, or an empty file's default).
    const LockFileRecord& previousRecord() const { return previous_; }

    // Replaces the file's content with `record`.
    void write(const LockFileRecord& record);

    // Removes the lock file, while it is still held and still names our
    // file, then lets go of the lock. Safe to call once; the destructor lets
    // go without removing.
    void releaseAndRemove(FileEnv& env);

    const std::string& path() const { return path_; }

private:
    BoxLock(std::string path, std::unique_ptr<File> file) : path_(std::move(path)), file_(std::move(file)) {}

    std::string path_;
    std::unique_ptr<File> file_;
    LockFileRecord previous_;
};

}  // namespace pellik
