#include <sys/stat.h>

#include <gtest/gtest.h>

#include "pellik/aes_box_cipher.h"
#include "pellik/pellik.h"
#include "storage/testing/box_testing.h"
#include "storage/testing/fault_injection_env.h"
#include "storage/testing/recording_notices.h"

namespace pellik {
namespace {

using namespace pellik::testing;

std::vector<Frame> framesOf(const std::string& path) {
    FrameCollector scan;
    EXPECT_EQ(scanFrames(readFile(path), scan, nullptr), -1);
    return scan.frames;
}

class CompactionTest : public ::testing::Test {
protected:
    void SetUp() override { engine_.init(folder_.root()); }

    TestFolder folder_;
    FaultInjectionEnv env_;
    RecordingNotices notices_;
    Pellik engine_{env_, notices_};
};

TEST_F(CompactionTest, KeepsOneFramePerRecordInFileOrder) {
    auto box = engine_.openBox("b");
    for (int i = 0; i < 100; ++i) box->put("same", i);
    box->compact();
    auto frames = framesOf(box->path());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].offset, 0);
    EXPECT_EQ(fileSize(box->path()), frames[0].length);
    EXPECT_EQ(box->deletedFrameCount(), 0);

    box->put("z", 1);
    box->put(5, 1);
    box->put("a", 1);
    box->put("same", "last");  // moves to the end of the file
    box->remove(5);
    box->compact();
    frames = framesOf(box->path());
    std::vector<std::string> order;
    for (const auto& f : frames) order.push_back(f.key.toString());
    EXPECT_EQ(order, (std::vector<std::string>{"z", "a", "same"}));  // not key order
    box->put("after", true);                                         // lands at the end of the new file
    box->close();
    auto reopened = engine_.openBox("b");
    EXPECT_EQ(describe(contentsOf(*reopened)), "'a'=1 'after'=true 'same'=last 'z'=1 ");
    EXPECT_EQ(reopened->recovery().bytesSetAside, 0);
}

// Both large frames are longer than the copying buffer (1 MiB): the copy
// goes in pieces, and the small live frames around them share its fills.
TEST_F(CompactionTest, CopiesAFrameLongerThanTheBuffersWhole) {
    auto box = engine_.openBox("big");
    std::vector<std::uint8_t> large(2500000);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 31);
    box->put(0, "small");
    box->put(1, Value::bytes(large));
    box->put(0, "replaced");
    box->put(2, Value::bytes(std::vector<std::uint8_t>(1100000, 7)));
    box->put(3, "after");
    box->compact();
    box->close();
    auto reopened = engine_.openBox("big");
    EXPECT_EQ(reopened->get(1), Value::bytes(large));
    EXPECT_EQ(reopened->get(0), Value("replaced"));
    EXPECT_EQ(reopened->get(2), Value::bytes(std::vector<std::uint8_t>(1100000, 7)));
    EXPECT_EQ(reopened->get(3), Value("after"));
    EXPECT_EQ(reopened->recovery().bytesSetAside, 0);
}

TEST_F(CompactionTest, WithoutDeadFramesNothingIsTouched) {
    auto box = engine_.openBox("clean");
    box->putAll({{1, 1}, {2, 2}});
    struct stat before;
    ::stat(box->path().c_str(), &before);
    const auto writes = env_.writes();
    env_.clearJournal();
    box->compact();
    struct stat after;
    ::stat(box->path().c_str(), &after);
    EXPECT_EQ(env_.writes(), writes);
    EXPECT_TRUE(env_.journal().empty());
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(fileExists(folder_.path("clean.pellikc")));
}

TEST_F(CompactionTest, SyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
    auto box = engine_.openBox("durable");
    box->put(1, "a");
    box->put(1, "b");
    env_.clearJournal();
    box->compact();
    const std::string dir = folder_.root();
    EXPECT_EQ(env_.journal(), (std::vector<std::string>{"sync " + dir + "/durable.pellikc",
                                                        "rename " + dir + "/durable.pellikc " + dir + "/durable.pellik",
                                                        "sync-dir " + dir}));
}

// A compaction that fails anywhere leaves the box file as it was, removes
// its partial file, keeps the box writable and its dead frames counted, and
// does not stand in the way of the next compaction.
TEST_F(CompactionTest, AFailedCompactionChangesNothingAndBlocksNothing) {
    const struct {
        const char* name;
        std::function<void(FaultInjectionEnv&)> arm;
    } cases[] = {
        {"writing the new file fails", [](FaultInjectionEnv& e) { e.failWrite(1); }},
        {"a torn write of the new file", [](FaultInjectionEnv& e) { e.failWrite(1, 10); }},
        {"syncing the new file fails", [](FaultInjectionEnv& e) { e.failSync(1); }},
        {"the rename fails", [](FaultInjectionEnv& e) { e.failRename(1); }},
        {"the new file cannot be made", [](FaultInjectionEnv& e) { e.failOpen(".pellikc"); }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "f" + std::to_string(round++);
        auto box = engine_.openBox(name);
        for (int i = 0; i < 10; ++i) box->put(i % 3, i);
        const auto bytes = readFile(box->path());
        const auto dead = box->deletedFrameCount();
        c.arm(env_);
        EXPECT_THROW(box->compact(), StorageError);
        env_.clearFaults();
        EXPECT_FALSE(fileExists(folder_.path(name + ".pellikc")));
        EXPECT_EQ(readFile(box->path()), bytes);
        EXPECT_EQ(box->deletedFrameCount(), dead);
        box->put("after failure", 1);
        EXPECT_EQ(fileSize(box->path()), static_cast<std::int64_t>(bytes.size()) + 32);
        box->compact();
        EXPECT_EQ(box->deletedFrameCount(), 0);
        EXPECT_EQ(framesOf(box->path()).size(), 4u);
        box->close();
        auto reopened = engine_.openBox(name);
        EXPECT_EQ(describe(contentsOf(*reopened)), "0=9 1=7 2=8 'after failure'=1 ");
        reopened->close();
    }
}

TEST_F(CompactionTest, AFileShorterThanItsFramesFailsWithUnexpectedEof) {
    auto box = engine_.openBox("short");
    for (int i = 0; i < 5; ++i) box->put(i % 2, std::string(100, 'a' + i));
    // Something outside the engine cut the file under the open box.
    ::truncate(box->path().c_str(), fileSize(box->path()) - 50);
    try {
        box->compact();
        FAIL() << "compacted";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), "Could not compact box: Unexpected EOF.");
    }
    EXPECT_FALSE(fileExists(folder_.path("short.pellikc")));
    EXPECT_EQ(box->deletedFrameCount(), 3);
    box->close();
    notices_.take();
    auto reopened = engine_.openBox("short");
    EXPECT_EQ(notices_.take(), "Recovering corrupted box.\n");
    EXPECT_EQ(reopened->length(), 2);
}

// A history-shaped run: every capture adds a record, deletes the oldest and
// rewrites one large record (the order of all records). Counting dead frames
// alone lets the large record's dead copies pile up; the box file must stay
// within twice its live bytes plus 1 MiB after every write.
TEST_F(CompactionTest, ALargeRecordRewrittenOftenKeepsTheFileWithinTwiceItsLiveBytes) {
    constexpr int kRecords = 5000;
    constexpr std::size_t kRecordBytes = 100;
    constexpr std::size_t kOrderBytes = 8 * kRecords;
    // A frame of a string value: length, key, type byte and count, the
    // bytes, CRC.
    const auto frameBytes = [](const Key& key, std::size_t n) -> std::int64_t {
        return 4 + (key.isInt() ? 5 : 2 + static_cast<std::int64_t>(key.asString().size())) + 5 +
               static_cast<std::int64_t>(n) + 4;
    };
    auto box = engine_.openBox("capture");
    std::vector<std::pair<Key, Value>> first;
    for (int i = 0; i < kRecords; ++i) first.emplace_back(i, std::string(kRecordBytes, 'r'));
    first.emplace_back("order", std::string(kOrderBytes, 'o'));
    box->putAll(std::move(first));
    const std::int64_t live = kRecords * frameBytes(0, kRecordBytes) + frameBytes("order", kOrderBytes);
    ASSERT_EQ(fileSize(box->path()), live) << "the frame sizes this test counts with";

    std::int64_t largest = 0;
    int compactions = 0;
    for (int capture = 0; capture < 400; ++capture) {
        const std::int64_t before = fileSize(box->path());
        box->put(kRecords + capture, std::string(kRecordBytes, 'n'));
        box->deleteAll({Key(capture)});
        box->put("order", std::string(kOrderBytes, static_cast<char>('a' + capture % 26)));
        const std::int64_t size = fileSize(box->path());
        if (size < before) ++compactions;
        largest = std::max(largest, size);
        ASSERT_LE(size, 2 * live + (1 << 20)) << "after capture " << capture;
    }
    EXPECT_GT(compactions, 0);
    EXPECT_EQ(box->length(), kRecords + 1);
    box->close();
    auto reopened = engine_.openBox("capture");
    EXPECT_EQ(reopened->get(kRecords + 399), Value(std::string(kRecordBytes, 'n')));
    EXPECT_EQ(reopened->get(399), Value());
}

// The write that crosses the compaction line is committed before the
// compaction runs; a compaction failure is reported and the write stands.
TEST_F(CompactionTest, ACompactionFailingAfterACommittedWriteDoesNotFailTheWrite) {
    auto box = engine_.openBox("auto");
    for (int i = 0; i < 100; ++i) box->put(i, i);
    for (int i = 0; i < 60; ++i) box->put(i, -i);
    env_.failRename(1);
    notices_.take();
    EXPECT_NO_THROW(box->put(60, "crossing"));
    const std::string printed = notices_.take();
    env_.clearFaults();
    EXPECT_NE(printed.find("Could not compact box \"auto\""), std::string::npos) << printed;
    EXPECT_EQ(box->get(60), Value("crossing"));
    EXPECT_EQ(box->deletedFrameCount(), 61);
    EXPECT_FALSE(fileExists(folder_.path("auto.pellikc")));
    box->put(61, "next");  // compacts now
    EXPECT_EQ(box->deletedFrameCount(), 0);
    box->close();
    auto reopened = engine_.openBox("auto");
    EXPECT_EQ(reopened->get(60), Value("crossing"));
    EXPECT_EQ(reopened->get(61), Value("next"));
    EXPECT_EQ(reopened->length(), 100);
}

// After the rename the new file is the box file, whatever fails next: a
// folder sync that fails is printed and the compaction stands; a reopen of
// the box file that fails goes on with the descriptor of the new file. The
// box stays writable and reads back whole either way.
TEST_F(CompactionTest, AFailureAfterTheSwapKeepsTheCompactedFile) {
    const struct {
        const char* name;
        std::function<void(FaultInjectionEnv&)> arm;
        const char* printed;
    } cases[] = {
        {"the folder sync fails", [](FaultInjectionEnv& e) { e.failSync(2); },
         "Could not sync the box folder after compacting: "},
        {"reopening the box file fails", [](FaultInjectionEnv& e) { e.failOpen(".pellik"); }, ""},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "s" + std::to_string(round++);
        auto box = engine_.openBox(name);
        for (int i = 0; i < 10; ++i) box->put(i % 3, i);
        c.arm(env_);
        notices_.take();
        EXPECT_NO_THROW(box->compact());
        const std::string printed = notices_.take();
        env_.clearFaults();
        EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << printed;
        EXPECT_EQ(box->deletedFrameCount(), 0);
        EXPECT_EQ(framesOf(box->path()).size(), 3u);
        EXPECT_FALSE(fileExists(folder_.path(name + ".pellikc")));
        box->put("after", 1);
        EXPECT_EQ(framesOf(box->path()).size(), 4u) << "the write went to the compacted file";
        box->close();
        auto reopened = engine_.openBox(name);
        EXPECT_EQ(describe(contentsOf(*reopened)), "0=9 1=7 2=8 'after'=1 ");
        reopened->close();
    }
}

// Frames are copied as they are, so an encrypted box compacts without its
// key and stays encrypted: the new file holds no clear text and opens with
// the key only.
TEST_F(CompactionTest, AnEncryptedBoxCompactsToAnEncryptedFile) {
    const std::vector<std::uint8_t> key(32, 7);
    auto cipher = std::make_shared<AesBoxCipher>(key);
    auto box = engine_.openBox("secret", cipher);
    for (int i = 0; i < 20; ++i) box->put(i % 4, "password " + std::to_string(i));
    const auto before = fileSize(box->path());
    box->compact();
    EXPECT_EQ(box->deletedFrameCount(), 0);
    EXPECT_LT(fileSize(box->path()) * 4, before) << "one frame of each five is left";
    const auto bytes = readFile(box->path());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("password"), std::string::npos);
    box->close();
    auto reopened = engine_.openBox("secret", std::make_shared<AesBoxCipher>(key));
    EXPECT_EQ(describe(contentsOf(*reopened)), "0=password 16 1=password 17 2=password 18 3=password 19 ");
}

}  // namespace
}  // namespace pellik
