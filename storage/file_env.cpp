/*
 * Implements file access on POSIX calls and reports failed operations as FileError, which carries
 * the path and the errno value. PosixEnv opens paths and hands out PosixFile objects, each owning
 * one descriptor until it is destroyed. Reads and writes name their own offset, so they neither
 * use nor move a file position. One readSome or writeSome may transfer fewer bytes than asked;
 * writeFully and readAt loop over them to cover the whole range.
 */
#include "pellik/file_env.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pellik {

FileError::FileError(const std::string& operation, const std::string& path, int errorNumber)
    : StorageError(operation + " failed for \"" + path + "\": " + std::strerror(errorNumber)),
      path_(path),
      code_(errorNumber) {}

FileError::FileError(const std::string& operation, const std::string& path, int errorNumber, const std::string& reason)
    : StorageError(operation + " failed for \"" + path + "\": " + reason), path_(path), code_(errorNumber) {}

void writeFully(File& file, std::uint64_t offset, std::span<const std::uint8_t> data) {
    while (!data.empty()) {
        const size_t written = file.writeSome(offset, data);
        // A write that moves nothing would repeat forever, and a zero return sets no errno, so EIO
        // is reported instead.
        if (written == 0) throw FileError("write", file.path(), EIO);
        offset += written;
        data = data.subspan(written);
    }
}

std::vector<std::uint8_t> readAt(File& file, std::uint64_t offset, size_t length) {
    std::vector<std::uint8_t> out(length);
    size_t done = 0;
    while (done < length) {
        const size_t n = file.readSome(offset + done, std::span(out).subspan(done));
        // Zero means end of file, and the result is then cut to the bytes found: 10 bytes asked at
        // offset 1 of a 3-byte file give 2.
        if (n == 0) break;
        done += n;
    }
    out.resize(done);
    return out;
}

std::vector<std::uint8_t> readAll(File& file) { return readAt(file, 0, static_cast<size_t>(file.size())); }

namespace {

class PosixFile final : public File {
public:
    PosixFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    // Closing the descriptor also drops a lock taken through tryLockExclusive.
    ~PosixFile() override { ::close(fd_); }

    const std::string& path() const override { return path_; }

    size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) override {
        while (true) {
            const ssize_t n = ::pread(fd_, out.data(), out.size(), static_cast<off_t>(offset));
            if (n >= 0) return static_cast<size_t>(n);
            if (errno != EINTR) throw FileError("read", path_, errno);
        }
    }

    size_t writeSome(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        while (true) {
            const ssize_t n = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(offset));
            if (n >= 0) return static_cast<size_t>(n);
            if (errno != EINTR) throw FileError("write", path_, errno);
        }
    }

    std::uint64_t size() override {
        struct stat st;
        if (::fstat(fd_, &st) != 0) throw FileError("stat", path_, errno);
        return static_cast<std::uint64_t>(st.st_size);
    }

    void truncate(std::uint64_t length) override {
        while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
            if (errno != EINTR) throw FileError("truncate", path_, errno);
        }
    }

    void sync() override {
        if (::fsync(fd_) != 0) throw FileError("sync", path_, errno);
    }

    void syncData() override {
        // fdatasync still flushes a changed file size, which reading appended data needs, but may
        // skip metadata such as timestamps.
        if (::fdatasync(fd_) != 0) throw FileError("sync", path_, errno);
    }

    bool tryLockExclusive() override {
        // flock ties the lock to this open of the file, so a second open conflicts even within the
        // same process. LOCK_NB turns waiting into a false return.
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return false;
            if (errno != EINTR) throw FileError("lock", path_, errno);
        }
        return true;
    }

    bool isAt(const std::string& path) override {
        struct stat mine, named;
        if (::fstat(fd_, &mine) != 0) throw FileError("stat", path_, errno);
        if (::stat(path.c_str(), &named) != 0) {
            if (errno == ENOENT) return false;
            throw FileError("stat", path, errno);
        }
        // Device and inode together identify a file, so a path removed or since given to another
        // file no longer matches, although the descriptor still works.
        return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
    }

private:
    std::string path_;
    int fd_;
};

class PosixEnv final : public FileEnv {
public:
    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override {
        // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; on a
        // regular file it changes nothing.
        int flags = O_CLOEXEC | O_NONBLOCK;
        switch (mode) {
            case OpenMode::ReadOnly: flags |= O_RDONLY; break;
            case OpenMode::ReadWrite: flags |= O_RDWR; break;
            case OpenMode::ReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
            case OpenMode::ReadWriteTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
            // O_EXCL fails with EEXIST if the name is taken, even by a dangling symbolic link.
            case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
        }
        int fd;
        do {
            // The mode applies only when this call creates the file, and the umask can narrow it
            // further.
            fd = ::open(path.c_str(), flags, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) throw FileError("open", path, errno);
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            // Saved first because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            throw FileError("open", path, err);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            throw FileError("open", path, EINVAL, "not a regular file");
        }
        return std::make_unique<PosixFile>(path, fd);
    }

    bool exists(const std::string& path) override {
        struct stat st;
        // lstat does not follow links, so a dangling link counts as existing; an error of any kind
        // reads as absent.
        return ::lstat(path.c_str(), &st) == 0;
    }

    void remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileError("delete", path, errno);
    }

    void rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) throw FileError("rename", from, errno);
    }

    void createDirectories(const std::string& path) override {
        if (path.empty() || isDirectory(path)) return;
        const size_t slash = path.find_last_of('/');
        // Parents come first: for a/b/c this makes a, then a/b. The slash > 0 test keeps a path
        // directly under the root from recursing into an empty one.
        if (slash != std::string::npos && slash > 0) createDirectories(path.substr(0, slash));
        // EEXIST can mean that another process just made the directory or that a file has the
        // name; the check below tells them apart.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            throw FileError("create directory", path, errno);
        }
        if (!isDirectory(path)) throw FileError("create directory", path, ENOTDIR);
    }

    bool isDirectory(const std::string& path) override {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    // Makes created, renamed or removed entries durable, which syncing the file itself does not
    // guarantee.
    void syncDirectory(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw FileError("open directory", path, errno);
        const int rc = ::fsync(fd);
        const int err = errno;
        ::close(fd);
        if (rc != 0) throw FileError("sync directory", path, err);
    }
};

}  // namespace

FileEnv& FileEnv::posix() {
    static PosixEnv env;
    return env;
}

}  // namespace pellik
