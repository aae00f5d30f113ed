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
        EXPECT_NE(std::string(e.what()).find("\"history\" is already open in another process"),
                  std::string::npos)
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

}  // namespace
}  // namespace pellik
