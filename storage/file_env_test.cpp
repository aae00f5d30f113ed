/*
 * Runs the POSIX environment against real files in a test folder and checks permissions, refusal
 * of special files, locking, renaming and truncation. Two tests put FaultInjectionEnv in its
 * place, to make writes short or torn and see how writeFully copes. Open descriptors are inspected
 * through /proc/self/fd, so the file needs a system that provides it.
 */
#include "pellik/file_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/testing/fault_injection_env.h"
#include "storage/testing/test_folder.h"

namespace pellik {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Every descriptor of this process that refers to `path`.
std::vector<int> descriptorsOf(const std::string& path) {
    std::vector<int> fds;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = fs::read_symlink(entry.path(), ec);
        // The link holds the resolved path, so a path given in relative form or through a symbolic
        // link would not match. The error code skips entries that cannot be read as links.
        if (!ec && target == fs::path(path)) fds.push_back(std::stoi(entry.path().filename().string()));
    }
    return fds;
}

class FileEnvTest : public ::testing::Test {
protected:
    TestFolder folder_;
    FileEnv& env_ = FileEnv::posix();
};

TEST_F(FileEnvTest, EveryOpenModeGivesAPrivateCloseOnExecDescriptor) {
    const mode_t old = ::umask(0);  // so the modes seen are the ones asked for
    const std::string path = folder_.path("f.pellik");
    {
        auto created = env_.open(path, OpenMode::CreateNew);
        EXPECT_THROW(env_.open(path, OpenMode::CreateNew), FileError);
        for (OpenMode mode :
             {OpenMode::ReadOnly, OpenMode::ReadWrite, OpenMode::ReadWriteCreate, OpenMode::ReadWriteTruncate}) {
            auto file = env_.open(path, mode);
            // The descriptor from CreateNew is still open, so this checks it along with the one
            // just opened.
            for (int fd : descriptorsOf(path)) {
                EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << "descriptor " << fd;
            }
        }
    }
    env_.createDirectories(folder_.path("a/b/c"));
    ::umask(old);
    // Permissions are fixed at creation, so they can be checked after the mask, which is
    // process-wide, has been put back.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    for (const char* dir : {"a", "a/b", "a/b/c"}) {
        EXPECT_EQ(fs::status(folder_.path(dir)).permissions(), fs::perms::owner_all) << dir;
    }
    EXPECT_THROW(env_.open(folder_.path("missing"), OpenMode::ReadWrite), FileError);
    // The parent is a regular file: mkdir on it gives EEXIST, and the directory check that follows
    // turns this into an error.
    EXPECT_THROW(env_.createDirectories(path + "/sub"), FileError);
}

// A FIFO, a device or a socket where a file should be: every mode refuses
// it at once (a FIFO opened for reading would wait for a writer forever),
// and it is left as it was.
TEST_F(FileEnvTest, AnythingButARegularFileIsRefusedWithoutBlocking) {
    const std::string fifo = folder_.path("fifo.pellik");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // CreateNew is left out because it would fail on the existing name before the file type is
    // looked at.
    for (const auto& [path, mode] : std::vector<std::pair<std::string, OpenMode>>{{fifo, OpenMode::ReadOnly},
                                                                                  {fifo, OpenMode::ReadWrite},
                                                                                  {fifo, OpenMode::ReadWriteCreate},
                                                                                  {fifo, OpenMode::ReadWriteTruncate},
                                                                                  {"/dev/null", OpenMode::ReadOnly}}) {
        SCOPED_TRACE(path + " mode " + std::to_string(int(mode)));
        try {
            env_.open(path, mode);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "PellikError: open failed for \"" + path + "\": not a regular file");
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The open itself succeeds on a FIFO, so the descriptor must be closed before the error is
    // thrown.
    EXPECT_TRUE(descriptorsOf(fifo).empty()) << "nothing left open";
}

TEST_F(FileEnvTest, WriteFullyLoopsOverShortWrites) {
    FaultInjectionEnv faulty;
    faulty.capWrites(3);
    auto file = faulty.open(folder_.path("f"), OpenMode::ReadWriteCreate);
    writeFully(*file, 0, bytesOf("hello, short writes"));
    // Offset 5 holds the comma, so one byte is replaced in place and the rest stays.
    writeFully(*file, 5, bytesOf("!"));
    EXPECT_EQ(readAll(*file), bytesOf("hello! short writes"));
    // The 19 bytes take six full calls and one of a single byte, which makes seven, and the
    // overwrite is the eighth.
    EXPECT_EQ(faulty.writes(), 8);  // 19 bytes in 3-byte calls, then one more
}

TEST_F(FileEnvTest, TornWriteLeavesExactlyTheBytesBeforeTheFault) {
    FaultInjectionEnv faulty;
    auto file = faulty.open(folder_.path("f"), OpenMode::ReadWriteCreate);
    writeFully(*file, 0, bytesOf("abc"));
    faulty.capWrites(4);
    faulty.failWrite(2, 2);  // the second call of the next write tears after 2 bytes
    EXPECT_THROW(writeFully(*file, 3, bytesOf("defghijk")), FileError);
    // The first call writes "defg" and the second only "hi" before it fails. writeFully does not
    // take back what was written, so undoing a torn write is up to its caller.
    EXPECT_EQ(readAll(*file), bytesOf("abcdefghi"));
    faulty.clearFaults();
    writeFully(*file, 3, bytesOf("X"));
    // Only offset 3 changes; the bytes left by the torn write are still there after it.
    EXPECT_EQ(readAll(*file), bytesOf("abcXefghi"));
}

TEST_F(FileEnvTest, ExclusiveLockIsPerOpenFileAndGoesWithIt) {
    const std::string path = folder_.path("x.lock");
    auto first = env_.open(path, OpenMode::ReadWriteCreate);
    ASSERT_TRUE(first->tryLockExclusive());
    {
        auto second = env_.open(path, OpenMode::ReadWriteCreate);
        // The refusal comes from within one process, because the lock belongs to each open of the
        // file and not to the process.
        EXPECT_FALSE(second->tryLockExclusive());
    }
    first.reset();
    auto third = env_.open(path, OpenMode::ReadWriteCreate);
    EXPECT_TRUE(third->tryLockExclusive());
    EXPECT_TRUE(third->isAt(path));
    env_.remove(path);
    // The file stays open and usable after its name is gone, so holding a lock does not prove that
    // the path still leads to the locked file.
    EXPECT_FALSE(third->isAt(path));
    env_.remove(path);  // a missing file is not an error
}

TEST_F(FileEnvTest, RenameReplacesAndTruncateCuts) {
    const std::string a = folder_.path("a"), b = folder_.path("b");
    // The temporary file object is destroyed at the end of the statement, so both files are closed
    // before the rename.
    writeFully(*env_.open(a, OpenMode::ReadWriteCreate), 0, bytesOf("new content"));
    writeFully(*env_.open(b, OpenMode::ReadWriteCreate), 0, bytesOf("old"));
    env_.rename(a, b);
    env_.syncDirectory(folder_.path(""));
    EXPECT_FALSE(env_.exists(a));
    auto file = env_.open(b, OpenMode::ReadWrite);
    file->truncate(3);
    EXPECT_EQ(readAll(*file), bytesOf("new"));
    // Asking for more than the file holds returns the two bytes left after offset 1 and is not an
    // error.
    EXPECT_EQ(readAt(*file, 1, 10), bytesOf("ew"));
    // The first rename moved a away, so there is no source left.
    EXPECT_THROW(env_.rename(a, b), FileError);
}

}  // namespace
}  // namespace pellik
