#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "box_load.h"
#include "crc32.h"
#include "pellik/aes_box_cipher.h"
#include "pellik/byte_writer.h"
#include "pellik/pellik.h"
#include "storage/testing/box_testing.h"
#include "storage/testing/child_process.h"
#include "storage/testing/fault_injection_env.h"
#include "storage/testing/recording_notices.h"

namespace pellik {
namespace {

using namespace pellik::testing;
namespace fs = std::filesystem;

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::int64_t from, std::int64_t to) {
    return {bytes.begin() + from, bytes.begin() + to};
}

std::shared_ptr<AesBoxCipher> cipherOf(std::uint8_t seed) {
    std::vector<std::uint8_t> key(32);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i * 13);
    return std::make_shared<AesBoxCipher>(key);
}

// A small box file holding puts, replacements and deletions of int and
// string keys and values of several kinds, one and several frames a write.
std::vector<std::uint8_t> mixedBoxFile(const std::string& folder) {
    Pellik engine;
    engine.init(folder);
    auto box = engine.openBox("mixed");
    box->put(1, "one");
    box->put("alpha", 3.5);
    box->putAll({{2, Value::intList({1, 2})}, {"b", Value(Map{{"k", true}})}});
    box->remove(1);
    box->put(3, Value::bytes({9, 8, 7}));
    box->put("alpha", nullptr);
    box->deleteAll({"b", 2});
    box->put(4, Value::stringList({"x", "yz"}));
    const std::string path = box->path();
    box->close();
    return readFile(path);
}

class RecoveryTest : public ::testing::Test {
protected:
    // Opens `bytes` as box "b" in a fresh folder.
    std::shared_ptr<Box> openAs(const std::vector<std::uint8_t>& bytes,
                                std::shared_ptr<const BoxCipher> cipher = nullptr, const std::string& sub = "case") {
        dir_ = folder_.path(sub);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        writeFile(dir_ + "/b.pellik", bytes);
        engine_ = std::make_unique<Pellik>(FileEnv::posix(), notices_);
        engine_->init(dir_);
        return engine_->openBox("b", std::move(cipher));
    }

    TestFolder folder_;
    RecordingNotices notices_;
    std::string dir_;
    std::unique_ptr<Pellik> engine_;
};

// Cut the file after every byte: the box must open with exactly the frames
// that are whole, the file must end where they end, the cut-off bytes must
// be in the side file, and the next write must land right after them.
TEST_F(RecoveryTest, TruncationAtEveryByteKeepsTheWholeFramesAndSetsTheRestAside) {
    const auto full = mixedBoxFile(folder_.path("source"));
    FrameCollector scan;
    ASSERT_EQ(scanFrames(full, scan, nullptr), -1);
    ASSERT_GE(scan.frames.size(), 9u);

    for (std::int64_t cut = 0; cut <= static_cast<std::int64_t>(full.size()); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        Contents expected;
        std::int64_t goodEnd = 0;
        for (const Frame& f : scan.frames) {
            if (f.offset + f.length > cut) break;
            if (f.deleted) {
                expected.erase(f.key);
            } else {
                expected.insert_or_assign(f.key, f.value);
            }
            goodEnd = f.offset + f.length;
        }
        notices_.take();
        auto box = openAs(slice(full, 0, cut));
        const std::string printed = notices_.take();
        ASSERT_EQ(describe(contentsOf(*box)), describe(expected));
        EXPECT_EQ(fileSize(box->path()), goodEnd);
        const std::string side = box->path() + ".corrupt";
        if (cut > goodEnd) {
            EXPECT_EQ(printed, "Recovering corrupted box.\n");
            EXPECT_EQ(box->recovery().bytesSetAside, cut - goodEnd);
            EXPECT_EQ(box->recovery().sideFile, side);
            EXPECT_EQ(readFile(side), slice(full, goodEnd, cut));
        } else {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(box->recovery().bytesSetAside, 0);
            EXPECT_FALSE(fileExists(side));
        }
        box->put("next", 1);  // 4 + 6 + 9 + 4 bytes
        EXPECT_EQ(fileSize(box->path()), goodEnd + 23);
        box->close();
        auto reopened = engine_->openBox("b");
        EXPECT_EQ(reopened->recovery().bytesSetAside, 0);
        EXPECT_EQ(reopened->get("next"), Value(1));
        EXPECT_EQ(reopened->length(), static_cast<std::int64_t>(expected.size()) + 1);
        reopened->close();
    }
}

TEST_F(RecoveryTest, ABadCrcMidFileDropsThatFrameAndAllAfterIt) {
    const auto full = mixedBoxFile(folder_.path("source"));
    FrameCollector scan;
    scanFrames(full, scan, nullptr);
    const Frame& third = scan.frames[2];
    auto damaged = full;
    damaged[static_cast<size_t>(third.offset + third.length - 6)] ^= 0x40;
    notices_.take();
    auto box = openAs(damaged);
    EXPECT_EQ(notices_.take(), "Recovering corrupted box.\n");
    EXPECT_EQ(describe(contentsOf(*box)), "1=one 'alpha'=3.5 ");
    EXPECT_EQ(fileSize(box->path()), third.offset);
    EXPECT_EQ(readFile(box->recovery().sideFile),
              slice(damaged, third.offset, static_cast<std::int64_t>(damaged.size())));
}

Value patterned(size_t size, int seed) {
    Bytes b(size);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>((i * 31 + static_cast<size_t>(seed) * 7) >> 3);
    return Value::bytes(std::move(b));
}

// The frames of a box file too large to be read in one go (over 16 MiB):
// small records across the read boundaries, values larger than one read, a
// large record rewritten often, large values replaced and deleted, and
// early keys whose last values come at the end of the file.
std::vector<Frame> largeBoxFrames() {
    std::vector<Frame> frames;
    for (int i = 0; i < 3000; ++i)
        frames.push_back(Frame::put(i, "record " + std::to_string(i) + std::string(100, 'r')));
    frames.push_back(Frame::put("big", patterned(5 << 20, 1)));
    frames.push_back(Frame::put(10, patterned(20 << 10, 2)));
    for (int r = 0; r < 20; ++r) {
        std::vector<std::int64_t> order(10000);
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int64_t>(i) * 3 + r;
        frames.push_back(Frame::put("order", Value::intList(std::move(order))));
        frames.push_back(Frame::put(3000 + r, "small " + std::to_string(r)));
    }
    frames.push_back(Frame::put("big", patterned(5 << 20, 3)));
    frames.push_back(Frame::deletion(10));
    frames.push_back(Frame::put(5000, patterned(10 << 10, 4)));
    frames.push_back(Frame::put(5000, patterned(12 << 10, 5)));
    frames.push_back(Frame::deletion(7));
    frames.push_back(Frame::put(10, std::string(50 << 10, 't')));
    frames.push_back(Frame::put(2, patterned(6 << 10, 6)));
    frames.push_back(Frame::put("big", patterned(6 << 20, 7)));
    frames.push_back(Frame::put(1, "last"));
    return frames;
}

// What the first `count` frames leave in a box, and how many frames they
// leave dead.
std::pair<Contents, std::int64_t> replay(const std::vector<Frame>& frames, size_t count) {
    Contents contents;
    std::int64_t dead = 0;
    for (size_t i = 0; i < count; ++i) {
        const Frame& f = frames[i];
        const bool present = contents.count(f.key) != 0;
        if (f.deleted) {
            contents.erase(f.key);
        } else {
            contents.insert_or_assign(f.key, f.value);
        }
        if (present) ++dead;
    }
    return {contents, dead};
}

TEST_F(RecoveryTest, ALargeBoxLoadsTheLastValueOfEveryRecordAndIsCutAtItsFirstDamage) {
    for (const auto& [name, cipher] : std::vector<std::pair<std::string, std::shared_ptr<const BoxCipher>>>{
             {"plain", nullptr}, {"encrypted", cipherOf(3)}}) {
        SCOPED_TRACE(name);
        auto frames = largeBoxFrames();
        ByteWriter writer;
        for (Frame& f : frames) {
            f.offset = static_cast<std::int64_t>(writer.position());
            f.length = static_cast<std::int64_t>(writeFrame(writer, f, cipher.get()));
        }
        const std::vector<std::uint8_t> bytes(writer.bytes().begin(), writer.bytes().end());
        const auto size = static_cast<std::int64_t>(bytes.size());
        ASSERT_GT(size, 16 << 20);

        const auto [all, dead] = replay(frames, frames.size());
        auto box = openAs(bytes, cipher, name);
        EXPECT_TRUE(contentsOf(*box) == all);
        EXPECT_EQ(box->deletedFrameCount(), dead);
        EXPECT_EQ(box->recovery().bytesSetAside, 0);
        box->close();

        const size_t bigAgain = 3000 + 2 + 40;
        for (const size_t damagedFrame : {size_t{2500}, bigAgain, frames.size() - 1}) {
            SCOPED_TRACE("damage in frame " + std::to_string(damagedFrame));
            const Frame& f = frames[damagedFrame];
            auto damaged = bytes;
            damaged[static_cast<size_t>(f.offset + f.length / 2)] ^= 0x20;
            auto cut = openAs(damaged, cipher, name);
            EXPECT_TRUE(contentsOf(*cut) == replay(frames, damagedFrame).first);
            EXPECT_EQ(fileSize(cut->path()), f.offset);
            EXPECT_EQ(readFile(cut->recovery().sideFile), slice(damaged, f.offset, size));
            cut->close();
        }
    }
}

// A box file's size is taken before it is read; a file cut short meanwhile
// (by another program) loads the frames it still holds, and only a frame
// left in half is damage: also when the file ends exactly where a read of a
// large file ended, and in a file read in one go into huge pages.
TEST(BoxLoad, AFileShorterThanItsSizeLoadsTheFramesItStillHolds) {
    TestFolder folder;
    const auto mixed = mixedBoxFile(folder.path("source"));
    FrameCollector scan;
    ASSERT_EQ(scanFrames(mixed, scan, nullptr), -1);
    const Frame& third = scan.frames[2];
    // put(1, bytes) of exactly one read: 4 + 5 (key) + 5 (type, count) + n + 4.
    ByteWriter oneRead;
    writeFrame(oneRead, Frame::put(1, Value::bytes(Bytes(kLoadWindowBytes - 18, 7))));
    ASSERT_EQ(oneRead.position(), kLoadWindowBytes);
    const std::vector<std::uint8_t> oneReadFile(oneRead.bytes().begin(), oneRead.bytes().end());
    // Two frames of a file read in one go into a buffer of huge pages.
    ByteWriter twoLarge;
    writeFrame(twoLarge, Frame::put(1, Value::bytes(Bytes(kLoadHugePageFileBytes, 1))));
    const auto second = static_cast<std::int64_t>(twoLarge.position());
    writeFrame(twoLarge, Frame::put(2, Value::bytes(Bytes(kLoadHugePageFileBytes, 2))));
    const std::vector<std::uint8_t> twoLargeFile(twoLarge.bytes().begin(), twoLarge.bytes().end());
    ASSERT_GE(second, kLoadHugePageFileBytes);

    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t size;  // as taken before the file was cut
        std::int64_t damagedAt;
        std::int64_t records;
    };
    const std::vector<Case> cases = {
        {"cut between frames", slice(mixed, 0, third.offset), mixed.size(), -1, 2},
        {"cut in a frame", slice(mixed, 0, third.offset + 3), mixed.size(), third.offset, 2},
        {"cut where a read ended", oneReadFile, kLoadWholeFileBytes + 1, -1, 1},
        {"a large file cut between frames", slice(twoLargeFile, 0, second), twoLargeFile.size(), -1, 1},
        {"a large file cut in a frame", slice(twoLargeFile, 0, second + 1000), twoLargeFile.size(), second, 1},
    };
    const std::string path = folder.path("cut.pellik");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.bytes);
        auto file = FileEnv::posix().open(path, OpenMode::ReadOnly);
        KeyIndex index;
        AdapterRegistry registry;
        const LoadedBox loaded = loadBoxFile(*file, c.size, index, registry, nullptr);
        EXPECT_EQ(loaded.damagedAt, c.damagedAt);
        EXPECT_EQ(loaded.bytesRead, static_cast<std::int64_t>(c.bytes.size()));
        EXPECT_EQ(index.length(), c.records);
    }
}

// The history opened under the wrong key must not be lost: every byte goes
// to the side file, from where the right key reads it all back.
TEST_F(RecoveryTest, AWrongKeyOpensEmptyAndKeepsEveryByteAside) {
    std::vector<std::uint8_t> encrypted;
    {
        Pellik engine;
        engine.init(folder_.path("source"));
        auto box = engine.openBox("b", cipherOf(1));
        for (int i = 0; i < 20; ++i) box->put(i, "secret " + std::to_string(i));
        const std::string path = box->path();
        box->close();
        encrypted = readFile(path);
    }
    for (const auto& [name, cipher] : std::vector<std::pair<std::string, std::shared_ptr<const BoxCipher>>>{
             {"another key", cipherOf(2)}, {"no key", nullptr}}) {
        SCOPED_TRACE(name);
        notices_.take();
        auto box = openAs(encrypted, cipher);
        EXPECT_EQ(notices_.take(), "Recovering corrupted box.\n");
        EXPECT_EQ(box->length(), 0);
        EXPECT_EQ(fileSize(box->path()), 0);
        EXPECT_EQ(box->recovery().bytesSetAside, static_cast<std::int64_t>(encrypted.size()));
        const auto aside = readFile(box->recovery().sideFile);
        EXPECT_EQ(aside, encrypted);
        box->close();
        // Put back, the right key reads every record.
        writeFile(dir_ + "/b.pellik", aside);
        auto restored = engine_->openBox("b", cipherOf(1));
        EXPECT_EQ(restored->length(), 20);
        EXPECT_EQ(restored->get(19), Value("secret 19"));
        restored->close();
    }
}

TEST_F(RecoveryTest, EachRecoveryGetsItsOwnSideFile) {
    const auto full = mixedBoxFile(folder_.path("source"));
    auto torn = slice(full, 0, static_cast<std::int64_t>(full.size()) - 3);
    std::vector<std::string> sides;
    auto box = openAs(torn);
    sides.push_back(box->recovery().sideFile);
    const std::int64_t firstEnd = fileSize(box->path());
    box->close();
    for (int round = 0; round < 2; ++round) {
        // The same damage again, as a torn write leaves it.
        auto bytes = readFile(dir_ + "/b.pellik");
        bytes.insert(bytes.end(), {0x40, 0, 0, 0, 1});
        writeFile(dir_ + "/b.pellik", bytes);
        auto again = engine_->openBox("b");
        sides.push_back(again->recovery().sideFile);
        EXPECT_EQ(readFile(again->recovery().sideFile), (std::vector<std::uint8_t>{0x40, 0, 0, 0, 1}));
        again->close();
    }
    EXPECT_EQ(sides, (std::vector<std::string>{dir_ + "/b.pellik.corrupt", dir_ + "/b.pellik.corrupt.1",
                                               dir_ + "/b.pellik.corrupt.2"}));
    EXPECT_EQ(readFile(sides[0]), slice(full, firstEnd, static_cast<std::int64_t>(full.size()) - 3));
}

// A frame that passes its CRC and still cannot be read is not damage that a
// cut can mend: the open fails, and no file is changed.
TEST_F(RecoveryTest, AnUndecodableFrameFailsTheOpenAndTouchesNothing) {
    // put(1, <type id 250, which has no adapter>) with a correct CRC.
    std::vector<std::uint8_t> frame = {15, 0, 0, 0, 0, 1, 0, 0, 0, 250, 7};
    const std::uint32_t crc = crc32(frame);
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    const auto good = mixedBoxFile(folder_.path("source"));
    auto bytes = good;
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    dir_ = folder_.path("case");
    fs::create_directories(dir_);
    writeFile(dir_ + "/b.pellik", bytes);
    Pellik engine;
    engine.init(dir_);
    try {
        engine.openBox("b");
        FAIL() << "opened";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown typeId"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(engine.isBoxOpen("b"));
    EXPECT_EQ(readFile(dir_ + "/b.pellik"), bytes);
    EXPECT_FALSE(fileExists(dir_ + "/b.pellik.corrupt"));
    EXPECT_FALSE(fileExists(dir_ + "/b.lock"));
}

TEST_F(RecoveryTest, InterruptedCompactionStates) {
    const auto box = mixedBoxFile(folder_.path("source"));
    FrameCollector scan;
    scanFrames(box, scan, nullptr);
    const std::vector<std::uint8_t> compacted = slice(box, 0, scan.frames[0].length);  // put(1, "one") alone
    const struct {
        const char* name;
        bool hasBox, hasCompaction;
        std::string contents;
        std::string printed;
    } cases[] = {
        {"only the box file: used as it is", true, false, "3=[9, 8, 7] 4=[x, yz] 'alpha'=null ", ""},
        {"both: the unfinished compaction file goes", true, true, "3=[9, 8, 7] 4=[x, yz] 'alpha'=null ", ""},
        {"only the compaction file: it becomes the box file", false, true, "1=one ", "Restoring compacted file.\n"},
        {"neither: a new empty box", false, false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = folder_.path(std::string("state-") + c.name[0] + std::to_string(c.hasBox) +
                                             std::to_string(c.hasCompaction));
        fs::create_directories(dir);
        if (c.hasBox) writeFile(dir + "/b.pellik", box);
        if (c.hasCompaction) writeFile(dir + "/b.pellikc", compacted);
        Pellik engine(FileEnv::posix(), notices_);
        engine.init(dir);
        notices_.take();
        auto opened = engine.openBox("b");
        EXPECT_EQ(notices_.take(), c.printed);
        EXPECT_EQ(describe(contentsOf(*opened)), c.contents);
        EXPECT_FALSE(fileExists(dir + "/b.pellikc"));
        EXPECT_EQ(readFile(dir + "/b.pellik"),
                  c.hasBox ? box : (c.hasCompaction ? compacted : std::vector<std::uint8_t>{}));
    }
}

// Another process has the box open: we must neither open it nor touch any
// of its files, and it keeps working.
TEST_F(RecoveryTest, ABoxOpenInAnotherProcessIsRefusedAndLeftAlone) {
    const std::string dir = folder_.path("shared");
    ChildProcess holder([&](const ChildProcess::Channel& channel) {
        Pellik engine;
        engine.init(dir);
        auto box = engine.openBox("history");
        box->put(1, "from the child");
        // A torn tail that only the holder may repair.
        channel.say("open");
        if (channel.hear() != "write") return 3;
        box->put(2, "still mine");
        channel.say("written");
        channel.hear();
        box->close();
        return 0;
    });
    ASSERT_EQ(holder.hear(), "open");
    const auto boxBefore = readFile(dir + "/history.pellik");
    const auto lockBefore = readFile(dir + "/history.lock");
    writeFile(dir + "/history.pellikc", std::vector<std::uint8_t>{1, 2, 3});  // as a crash would leave it
    Pellik engine;
    engine.init(dir);
    for (const auto& attempt : std::vector<std::function<void()>>{[&] { engine.openBox("history"); },
                                                                  [&] { engine.deleteBoxFiles("history"); }}) {
        try {
            attempt();
            ADD_FAILURE() << "got at a box another process holds";
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find("\"history\" is already open in another process"), std::string::npos)
                << e.what();
        }
    }
    EXPECT_FALSE(engine.isBoxOpen("history"));
    EXPECT_EQ(readFile(dir + "/history.pellik"), boxBefore);
    EXPECT_EQ(readFile(dir + "/history.lock"), lockBefore);
    EXPECT_TRUE(fileExists(dir + "/history.pellikc"));
    holder.say("write");
    EXPECT_EQ(holder.hear(), "written");
    holder.say("close");
    EXPECT_EQ(holder.wait(), 0);
    auto box = engine.openBox("history");
    EXPECT_EQ(box->get(1), Value("from the child"));
    EXPECT_EQ(box->get(2), Value("still mine"));
    EXPECT_FALSE(fileExists(dir + "/history.pellikc"));
}

// A write that the file system refuses halfway (here: the file size limit)
// must leave the file exactly as it was and the box as it was, and the next
// write must land where the failed one should have.
TEST_F(RecoveryTest, AFailedAppendLeavesTheFileAsItWasAndLaterWritesLandRight) {
    const std::string dir = folder_.path("limited");
    ChildProcess child([&](const ChildProcess::Channel& channel) {
        std::signal(SIGXFSZ, SIG_IGN);
        Pellik engine;
        engine.init(dir);
        auto box = engine.openBox("b");
        box->put(1, "before");
        std::vector<BoxChange> events;
        auto sub = box->watch([&](const BoxChange& c) { events.push_back(c); });
        const auto size = static_cast<rlim_t>(fileSize(box->path()));
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        limited.rlim_cur = size + 100;  // a 1 KB value cannot fit
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) return 10;
        bool failed = false;
        try {
            box->putAll({{1, "replaced"}, {2, std::string(1000, 'x')}});
        } catch (const StorageError&) {
            failed = true;
        }
        if (!failed) return 11;
        if (fileSize(box->path()) != static_cast<std::int64_t>(size)) return 12;
        if (box->get(1) != Value("before") || box->containsKey(2)) return 13;
        // Changed, then changed back: the listeners saw both.
        if (events.size() != 4) return 14;
        if (::setrlimit(RLIMIT_FSIZE, &old) != 0) return 15;
        box->put(3, "after");
        channel.say(std::to_string(size));
        box->close();
        return 0;
    });
    const std::string sizeBefore = child.hear();
    ASSERT_EQ(child.wait(), 0) << "child step failed";
    Pellik engine;
    engine.init(dir);
    auto box = engine.openBox("b");
    EXPECT_EQ(box->recovery().bytesSetAside, 0);
    EXPECT_EQ(describe(contentsOf(*box)), "1=before 3=after ");
    EXPECT_EQ(fileSize(box->path()), std::stoll(sizeBefore) + 4 + 5 + 10 + 4);
}

// The tail was set aside but the box file cannot be cut: the open fails,
// the box file keeps every byte, and the side file stays; the next open
// recovers again, into a side file of its own, and nothing is lost.
TEST_F(RecoveryTest, ACutThatFailsAfterTheTailWasSetAsideFailsTheOpenAndLosesNothing) {
    auto full = mixedBoxFile(folder_.path("source"));
    const std::vector<std::uint8_t> tail = {1, 2, 3, 4, 5, 6, 7};
    auto damaged = full;
    damaged.insert(damaged.end(), tail.begin(), tail.end());
    dir_ = folder_.path("cut");
    fs::create_directories(dir_);
    writeFile(dir_ + "/b.pellik", damaged);

    FaultInjectionEnv env;
    env.failTruncate(2);  // the first empties the lock file
    {
        Pellik engine(env, notices_);
        engine.init(dir_);
        EXPECT_THROW(engine.openBox("b"), FileError);
        EXPECT_FALSE(engine.isBoxOpen("b"));
    }
    EXPECT_EQ(readFile(dir_ + "/b.pellik"), damaged);
    EXPECT_EQ(readFile(dir_ + "/b.pellik.corrupt"), tail);
    EXPECT_FALSE(fileExists(dir_ + "/b.lock"));

    Pellik engine(FileEnv::posix(), notices_);
    engine.init(dir_);
    auto box = engine.openBox("b");
    EXPECT_EQ(box->recovery().sideFile, dir_ + "/b.pellik.corrupt.1");
    EXPECT_EQ(readFile(dir_ + "/b.pellik"), full);
    EXPECT_EQ(box->length(), 3);
}

// Deleting a box closed before: its files go once its lock is ours again,
// and the name opens as a new, empty box.
TEST_F(RecoveryTest, DeletingAClosedBoxRemovesItsFiles) {
    auto box = openAs(mixedBoxFile(folder_.path("source")));
    const std::string path = box->path();
    box->close();
    box->deleteFromDisk();
    EXPECT_FALSE(fileExists(path));
    EXPECT_FALSE(fileExists(dir_ + "/b.lock"));
    EXPECT_THROW(box->put(1, "x"), StorageError);
    auto fresh = engine_->openBox("b");
    EXPECT_EQ(fresh->length(), 0);
}

}  // namespace
}  // namespace pellik
