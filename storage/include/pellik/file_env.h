#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pellik/storage_error.h"

namespace pellik {

// A failed file operation: the operation, the path and the system's reason.
class FileError : public StorageError {
public:
    FileError(const std::string& operation, const std::string& path, int errorNumber);
    // A failure the system did not report, with its own reason.
    FileError(const std::string& operation, const std::string& path, int errorNumber, const std::string& reason);

    const std::string& path() const noexcept { return path_; }
    // The errno of the failed call.
    int code() const noexcept { return code_; }

private:
    std::string path_;
    int code_;
};

enum class OpenMode {
    ReadOnly,
    ReadWrite,          // the file must exist
    ReadWriteCreate,    // created (0600) when missing, kept otherwise
    ReadWriteTruncate,  // created (0600) when missing, emptied otherwise
    CreateNew,          // created (0600); fails when the name exists
};

// One open file. Every descriptor is close-on-exec, so a child process never
// inherits a box file or, worse, the lock on one. Closing (the destructor)
// also releases a lock taken through tryLockExclusive.
class File {
public:
    virtual ~File() = default;

    virtual const std::string& path() const = 0;
    // One read or write system call at an absolute offset; either may move
    // fewer bytes than asked (0 from readSome means end of file). Failures
    // raise FileError.
    virtual size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    virtual size_t writeSome(std::uint64_t offset, std::span<const std::uint8_t> data) = 0;
    virtual std::uint64_t size() = 0;
    virtual void truncate(std::uint64_t length) = 0;
    // Flushes the file's data and size to the device.
    virtual void sync() = 0;
    // Flushes the file's data, and its size when it changed, to the device
    // (fdatasync): what a completed write needs to survive a power cut.
    virtual void syncData() = 0;
    // A non-blocking exclusive advisory lock over the whole file, held until
    // the file is closed. False when another open file description holds it
    // (in this process or another).
    virtual bool tryLockExclusive() = 0;
    // Whether `path` still names this very file (same device and inode), so
    // a lock taken on a file that was unlinked meanwhile can be told apart.
    virtual bool isAt(const std::string& path) = 0;
};

// Writes all of `data` at `offset`, looping over short writes.
void writeFully(File& file, std::uint64_t offset, std::span<const std::uint8_t> data);
// Reads up to `length` bytes at `offset`, looping until that many or the end.
std::vector<std::uint8_t> readAt(File& file, std::uint64_t offset, size_t length);
// Reads the whole file.
std::vector<std::uint8_t> readAll(File& file);

// The file operations of the storage engine, one narrow seam so that tests
// can make any of them fail. Folders it creates are 0700, files 0600.
class FileEnv {
public:
    virtual ~FileEnv() = default;

    // Opens a regular file. Anything else at `path` (a FIFO, a device, a
    // socket) is refused with a FileError saying so, without blocking and
    // without reading or writing it: the engine's files are regular files.
    virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode) = 0;
    virtual bool exists(const std::string& path) = 0;
    // Removes a file; a missing one is not an error.
    virtual void remove(const std::string& path) = 0;
    // Atomically replaces `to` with `from`.
    virtual void rename(const std::string& from, const std::string& to) = 0;
    // Creates the folder and every missing parent, each 0700.
    virtual void createDirectories(const std::string& path) = 0;
    virtual bool isDirectory(const std::string& path) = 0;
    // Makes a rename or a new name inside the folder durable.
    virtual void syncDirectory(const std::string& path) = 0;

    // The process-wide POSIX environment.
    static FileEnv& posix();
};

}  // namespace pellik
