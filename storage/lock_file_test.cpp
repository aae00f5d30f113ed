#include "lock_file.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/testing/child_process.h"
#include "storage/testing/test_folder.h"

namespace pellik {
namespace {

std::string contentOf(const std::string& path) {
    auto file = FileEnv::posix().open(path, OpenMode::ReadOnly);
    const auto bytes = readAll(*file);
    return {bytes.begin(), bytes.end()};
}

void put(const std::string& path, const std::string& text) {
    auto file = FileEnv::posix().open(path, OpenMode::ReadWriteTruncate);
    writeFully(*file, 0, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(LockFileRecord, DecodesOnlyABooleanIsolatedAndNeverFails) {
    const struct {
        const char* text;
        bool isolated;
    } cases[] = {
        {R"({"isolated":true})", true},
        {R"({"isolated": false})", false},
        {R"({"isolated":true,"other":1})", true},
        {"", false},
        {"not json", false},
        {R"({"isolated":1})", false},
        {R"({"isolated":"true"})", false},
        {"[true]", false},
        {"{}", false},
        {R"({"isolated":tr)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LockFileRecord::decode(c.text).isolated, c.isolated) << c.text;
    EXPECT_EQ(LockFileRecord{}.encode(), R"({"isolated":false})");
}

TEST(BoxLock, AHolderInAnotherProcessKeepsItsLockFileUntouched) {
    TestFolder folder;
    const std::string path = folder.path("history.lock");
    testing::ChildProcess holder([&](const testing::ChildProcess::Channel& channel) {
        auto lock = BoxLock::acquire(FileEnv::posix(), path, "history");
        lock->write(LockFileRecord{true});
        channel.say("locked");
        channel.hear();  // hold the lock until the parent is done
        lock->releaseAndRemove(FileEnv::posix());
        return 0;
    });
    ASSERT_EQ(holder.hear(), "locked");
    try {
        BoxLock::acquire(FileEnv::posix(), path, "history");
        FAIL() << "locked twice";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("\"history\" is already open in another process"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(contentOf(path), R"({"isolated":true})");
    holder.say("done");
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_FALSE(FileEnv::posix().exists(path));
}

TEST(BoxLock, ReadsThePreviousRecordAndRemovesOnlyItsOwnFile) {
    TestFolder folder;
    const std::string path = folder.path("b.lock");
    put(path, R"({"isolated":true})");
    auto lock = BoxLock::acquire(FileEnv::posix(), path, "b");
    EXPECT_TRUE(lock->previousRecord().isolated);
    lock->write(LockFileRecord{});
    EXPECT_EQ(contentOf(path), R"({"isolated":false})");
    lock->releaseAndRemove(FileEnv::posix());
    EXPECT_FALSE(FileEnv::posix().exists(path));

    // A lock file that someone replaced under our hold is theirs: we leave it.
    auto second = BoxLock::acquire(FileEnv::posix(), path, "b");
    FileEnv::posix().remove(path);
    put(path, "someone else's");
    second->releaseAndRemove(FileEnv::posix());
    EXPECT_EQ(contentOf(path), "someone else's");
}

// Files as they are, except that right after the lock file is opened it is
// replaced by another file of the same name, `replacements` times: what a
// holder closing its box (and removing the file) in between looks like.
class ReplacingEnv final : public FileEnv {
public:
    explicit ReplacingEnv(int replacements) : replacements_(replacements) {}
    int opens = 0;

    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override {
        auto file = base().open(path, mode);
        ++opens;
        if (replacements_ > 0) {
            --replacements_;
            base().remove(path);
            base().open(path, OpenMode::ReadWriteCreate);
        }
        return file;
    }
    bool exists(const std::string& path) override { return base().exists(path); }
    void remove(const std::string& path) override { base().remove(path); }
    void rename(const std::string& from, const std::string& to) override { base().rename(from, to); }
    void createDirectories(const std::string& path) override { base().createDirectories(path); }
    bool isDirectory(const std::string& path) override { return base().isDirectory(path); }
    void syncDirectory(const std::string& path) override { base().syncDirectory(path); }

private:
    static FileEnv& base() { return FileEnv::posix(); }
    int replacements_;
};

// A lock taken on a file that was replaced meanwhile locks nothing anyone
// can find: the lock is taken again on the file the name now has, and after
// 16 tries the open gives up with an error instead of looping.
TEST(BoxLock, AFileReplacedBetweenOpenAndLockIsLockedAgainUntilTheRetriesRunOut) {
    TestFolder folder;
    const std::string path = folder.path("b.lock");
    {
        ReplacingEnv env(3);
        auto lock = BoxLock::acquire(env, path, "b");
        EXPECT_EQ(env.opens, 4);
        lock->write(LockFileRecord{});
        EXPECT_EQ(contentOf(path), R"({"isolated":false})") << "the lock is on the file the name has";
        lock->releaseAndRemove(env);
        EXPECT_FALSE(FileEnv::posix().exists(path));
    }
    ReplacingEnv always(1000);
    try {
        BoxLock::acquire(always, path, "b");
        ADD_FAILURE() << "locked";
    } catch (const StorageError& e) {
        EXPECT_EQ(std::string(e.what()), "PellikError: The lock file \"" + path +
                                             "\" of the box \"b\" keeps being replaced; could not lock it.");
    }
    EXPECT_EQ(always.opens, 16);
}

}  // namespace
}  // namespace pellik
