#include <gtest/gtest.h>

#include <functional>

#include "pellik/pellik.h"
#include "storage/testing/box_testing.h"
#include "storage/testing/fault_injection_env.h"
#include "storage/testing/recording_notices.h"

namespace pellik {
namespace {

using namespace pellik::testing;

class FaultInjectionTest : public ::testing::Test {
protected:
    void SetUp() override { engine_.init(folder_.root()); }

    TestFolder folder_;
    FaultInjectionEnv env_;
    RecordingNotices notices_;
    Pellik engine_{env_, notices_};
};

TEST_F(FaultInjectionTest, ShortWritesStillWriteWholeFrames) {
    env_.capWrites(3);
    auto box = engine_.openBox("b");
    box->putAll({{1, std::string(500, 'x')}, {"k", Value::intList({1, 2, 3})}});
    box->put(1, "y");
    box->compact();
    box->close();
    env_.clearFaults();
    auto reopened = engine_.openBox("b");
    EXPECT_EQ(reopened->recovery().bytesSetAside, 0);
    EXPECT_EQ(describe(contentsOf(*reopened)), "1=y 'k'=[1, 2, 3] ");
}

// A write torn after some bytes: the file goes back to exactly what it was,
// the box forgets the write (telling its listeners), and the next write lands
// where the failed one would have, also when cutting the torn bytes off
// failed at first.
TEST_F(FaultInjectionTest, AFailedAppendIsUndoneInTheFileAndInTheBox) {
    const struct {
        const char* name;
        std::function<void(FaultInjectionEnv&)> arm;
    } cases[] = {
        {"nothing reached the file", [](FaultInjectionEnv& e) { e.failWrite(1); }},
        {"torn after 7 bytes", [](FaultInjectionEnv& e) { e.failWrite(1, 7); }},
        {"torn in the third short write",
         [](FaultInjectionEnv& e) {
             e.capWrites(4);
             e.failWrite(3, 2);
         }},
        {"torn, and cutting it off failed too",
         [](FaultInjectionEnv& e) {
             e.failWrite(1, 20);
             e.failTruncate(1);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "a" + std::to_string(round++);
        auto box = engine_.openBox(name);
        box->putAll({{1, "one"}, {2, "two"}});
        const auto bytes = readFile(box->path());
        std::vector<std::string> events;
        auto sub = box->watch([&](const BoxChange& ch) {
            events.push_back(ch.key.toString() + (ch.deleted ? " deleted" : " = " + ch.value.toString()));
        });
        c.arm(env_);
        EXPECT_THROW(box->putAll({{1, "changed"}, {3, "new"}}), StorageError);
        env_.clearFaults();
        if (std::string(c.name).find("failed too") == std::string::npos) {
            EXPECT_EQ(readFile(box->path()), bytes);
        }
        EXPECT_EQ(describe(contentsOf(*box)), "1=one 2=two ");
        std::sort(events.begin() + 2, events.end());
        EXPECT_EQ(events, (std::vector<std::string>{"1 = changed", "3 = new", "1 = one", "3 deleted"}));
        box->put(4, "four");
        auto expected = bytes;
        const auto now = readFile(box->path());
        ASSERT_GE(now.size(), bytes.size());
        EXPECT_EQ(std::vector<std::uint8_t>(now.begin(), now.begin() + static_cast<long>(bytes.size())), bytes);
        EXPECT_EQ(now.size(), bytes.size() + 4 + 5 + 9 + 4);
        box->close();
        auto reopened = engine_.openBox(name);
        EXPECT_EQ(reopened->recovery().bytesSetAside, 0);
        EXPECT_EQ(describe(contentsOf(*reopened)), "1=one 2=two 4=four ");
        reopened->close();
    }
}

// A box that syncs its writes syncs the data of its file after each one,
// before the write counts as done; a sync that fails fails the write, which
// is then undone in the file and in the box. Other boxes never sync.
TEST_F(FaultInjectionTest, ABoxThatSyncsItsWritesFailsAWriteWhoseSyncFails) {
    auto synced = engine_.openBox("synced", nullptr, BoxOptions{.syncWrites = true});
    auto plain = engine_.openBox("plain");
    env_.clearJournal();
    synced->put(1, "one");
    synced->putAll({{2, "two"}, {3, "three"}});
    plain->put(1, "one");
    const std::string syncedPath = folder_.path("synced.pellik");
    EXPECT_EQ(env_.journal(), (std::vector<std::string>{"sync-data " + syncedPath, "sync-data " + syncedPath}));

    const auto size = std::filesystem::file_size(syncedPath);
    env_.failSync(1);
    EXPECT_THROW(synced->put(4, "four"), FileError);
    EXPECT_EQ(std::filesystem::file_size(syncedPath), size) << "the unsynced write is cut off";
    EXPECT_EQ(describe(contentsOf(*synced)), "1=one 2=two 3=three ");
    synced->put(4, "four");
    synced->close();
    auto reopened = engine_.openBox("synced");
    EXPECT_EQ(reopened->recovery().bytesSetAside, 0);
    EXPECT_EQ(describe(contentsOf(*reopened)), "1=one 2=two 3=three 4=four ");
}

// A write that leaves its sync to the next one is on the device once that
// one is done (one sync for both), or once a compaction or the close has
// synced the file; nothing syncs it on its own, nor twice.
TEST_F(FaultInjectionTest, AWriteLeftForTheNextSyncIsSyncedByTheNextThingThatSyncs) {
    const struct {
        const char* name;
        std::function<void(Box&)> then;
        std::vector<std::string> syncs;  // before the close removes the lock
    } cases[] = {
        {"the next synced write", [](Box& box) { box.put(2, "two"); }, {"sync-data box"}},
        {"the next write that leaves it too, then the close",
         [](Box& box) {
             box.putAll({{2, "two"}}, WriteSync::WithNextWrite);
             box.deleteAll({9});  // writes nothing
         },
         {"sync-data box"}},
        {"a compaction", [](Box& box) { box.compact(); }, {"sync compaction", "rename", "sync-dir dir"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "later" + std::to_string(n++);
        auto box = engine_.openBox(name, nullptr, BoxOptions{.syncWrites = true});
        box->put(1, "first");
        env_.clearJournal();
        box->put(1, "one", WriteSync::WithNextWrite);
        EXPECT_TRUE(env_.journal().empty()) << c.name;
        c.then(*box);
        box->close();
        const std::string dir = folder_.root();
        const std::string path = dir + "/" + name + ".pellik";
        std::vector<std::string> expected;
        for (const std::string& sync : c.syncs) {
            if (sync == "sync-data box") expected.push_back("sync-data " + path);
            if (sync == "sync compaction") expected.push_back("sync " + dir + "/" + name + ".pellikc");
            if (sync == "rename") expected.push_back("rename " + dir + "/" + name + ".pellikc " + path);
            if (sync == "sync-dir dir") expected.push_back("sync-dir " + dir);
        }
        expected.push_back("remove " + dir + "/" + name + ".lock");
        EXPECT_EQ(env_.journal(), expected) << c.name;
        auto reopened = engine_.openBox(name);
        EXPECT_EQ(reopened->get(1), Value("one")) << c.name;
        reopened->close();
    }

    // A box that does not sync its writes syncs none of them.
    auto plain = engine_.openBox("plain-later");
    env_.clearJournal();
    plain->put(1, "one", WriteSync::WithNextWrite);
    plain->put(2, "two");
    plain->close();
    EXPECT_EQ(env_.journal(), std::vector<std::string>{"remove " + folder_.path("plain-later.lock")});
}

TEST_F(FaultInjectionTest, AFailedOpenLeavesNoLockAndNoOpenBox) {
    auto box = engine_.openBox("b");
    box->put(1, 1);
    box->close();
    env_.failOpen("b.pellik");
    EXPECT_THROW(engine_.openBox("b"), StorageError);
    env_.clearFaults();
    EXPECT_FALSE(engine_.isBoxOpen("b"));
    EXPECT_FALSE(fileExists(folder_.path("b.lock")));
    EXPECT_EQ(engine_.openBox("b")->get(1), Value(1));
}

// The damaged tail is cut off only once it is safe in its side file.
TEST_F(FaultInjectionTest, ABoxIsNotCutWhenItsTailCannotBeSetAside) {
    {
        auto box = engine_.openBox("torn");
        box->putAll({{1, "one"}, {2, "two"}});
        box->close();
    }
    auto bytes = readFile(folder_.path("torn.pellik"));
    bytes.insert(bytes.end(), {0x30, 0, 0, 0, 0, 9});  // a torn frame
    writeFile(folder_.path("torn.pellik"), bytes);
    for (const char* fault : {"open", "sync"}) {
        SCOPED_TRACE(fault);
        if (std::string(fault) == "open") env_.failOpen(".corrupt");
        if (std::string(fault) == "sync") env_.failSync(1);
        EXPECT_THROW(engine_.openBox("torn"), StorageError);
        env_.clearFaults();
        EXPECT_EQ(readFile(folder_.path("torn.pellik")), bytes);
        EXPECT_FALSE(fileExists(folder_.path("torn.pellik.corrupt")));
        EXPECT_FALSE(fileExists(folder_.path("torn.lock")));
    }
    auto box = engine_.openBox("torn");
    EXPECT_EQ(box->recovery().bytesSetAside, 6);
    EXPECT_EQ(box->length(), 2);
}

}  // namespace
}  // namespace pellik
