#include "pellik/box.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "crc32.h"
#include "isolate.h"
#include "pellik/aes_box_cipher.h"
#include "pellik/pellik.h"
#include "storage/testing/box_testing.h"
#include "storage/testing/fault_injection_env.h"
#include "storage/testing/recording_notices.h"

namespace pellik {
namespace {

using namespace pellik::testing;
namespace fs = std::filesystem;

class BoxTest : public ::testing::Test {
protected:
    void SetUp() override { engine_.init(folder_.root()); }
    std::string file(const std::string& name) const { return folder_.path(name); }

    TestFolder folder_;
    RecordingNotices notices_;
    Pellik engine_{FileEnv::posix(), notices_};
};

TEST_F(BoxTest, RecordsPersistAcrossReopen) {
    Contents expected;
    {
        auto box = engine_.openBox("notes");
        box->put(1, "one");
        box->put("alpha", 3.5);
        box->putAll({{2, Value::intList({1, 2, 3})}, {"beta", Value(Map{{"k", true}})}, {3, nullptr}});
        box->put(1, "uno");
        box->remove("beta");
        box->deleteAll({"absent", 42});
        box->put("", Value::bytes({0, 1, 255}));
        expected = contentsOf(*box);
        box->close();
    }
    EXPECT_EQ(describe(expected), "1=uno 2=[1, 2, 3] 3=null ''=[0, 1, 255] 'alpha'=3.5 ");
    auto box = engine_.openBox("notes");
    EXPECT_EQ(describe(contentsOf(*box)), describe(expected));
    // A walk through the records sees what the lookups see, in key order.
    Contents walked;
    std::vector<Key> order;
    box->forEachRecord([&](const Key& key, const Value& value) {
        walked.emplace(key, value);
        order.push_back(key);
    });
    EXPECT_EQ(describe(walked), describe(expected));
    EXPECT_EQ(order, box->keys());
    EXPECT_EQ(box->get(3, "default"), Value());  // a stored null is not the default
    EXPECT_EQ(box->get(99, "default"), Value("default"));
    EXPECT_EQ(box->recovery().bytesSetAside, 0);
    // 1 was replaced, "beta" deleted: two dead frames (the deletion frame
    // itself is dead weight too, but only displaced frames are counted).
    EXPECT_EQ(box->deletedFrameCount(), 2);
}

TEST_F(BoxTest, NamesAreCaseFoldedToOneBoxAndOneFile) {
    auto upper = engine_.openBox("History_Enc");
    auto lower = engine_.openBox("history_enc");
    EXPECT_EQ(upper, lower);
    EXPECT_TRUE(engine_.isBoxOpen("HISTORY_ENC"));
    EXPECT_EQ(engine_.lookupOpenBox("hiStory_enc"), upper);
    upper->put(1, "x");
    EXPECT_TRUE(fileExists(file("history_enc.pellik")));
    EXPECT_TRUE(fileExists(file("history_enc.lock")));
    EXPECT_FALSE(fileExists(file("History_Enc.pellik")));
    EXPECT_EQ(upper->name(), "history_enc");
}

TEST_F(BoxTest, LookupTellsMissingAndMistypedBoxes) {
    try {
        engine_.lookupOpenBox("nothing");
        FAIL();
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), "Box not found. Did you forget to call Pellik.openBox()?");
    }
    engine_.openBox<Value>("plain");
    try {
        engine_.lookupOpenBox<std::string>("plain");
        FAIL();
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), "The box \"plain\" is already open and of type Box<dynamic>.");
    }
    EXPECT_THROW(engine_.openBox<int>("PLAIN"), StorageError);
}

TEST_F(BoxTest, RefusesNamesThatWouldLeaveTheFolder) {
    for (const std::string& name :
         std::vector<std::string>{"../escape", "a/b", "..", std::string("x\0y", 3), "sp ace"}) {
        EXPECT_THROW(engine_.openBox(name), StorageError) << name;
        EXPECT_THROW(engine_.deleteBoxFiles(name), StorageError) << name;
    }
    EXPECT_FALSE(fileExists(folder_.root() + "/../escape.pellik"));
    EXPECT_TRUE(fs::is_empty(folder_.root()));
}

TEST_F(BoxTest, CreatesAPrivateFolderAndPrivateFiles) {
    const mode_t old = ::umask(0);
    Pellik engine;
    const std::string home = file("deep/er/store");
    engine.init(home + "/");  // a trailing "/" names the same folder
    auto box = engine.openBox("b");
    box->put(1, 1);
    ::umask(old);
    for (const char* dir : {"deep", "deep/er", "deep/er/store"}) {
        EXPECT_EQ(fs::status(file(dir)).permissions(), fs::perms::owner_all) << dir;
    }
    for (const char* f : {"b.pellik", "b.lock"}) {
        EXPECT_EQ(fs::status(home + "/" + f).permissions(), fs::perms::owner_read | fs::perms::owner_write) << f;
    }
    // No descriptor of the box may leak into a program this one starts.
    int seen = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = fs::read_symlink(entry.path(), ec).string();
        if (ec || target.find(home) != 0) continue;
        ++seen;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << target;
    }
    EXPECT_EQ(seen, 2);  // the box file and the held lock file
}

// A FIFO (or any file that is not a regular one) in place of a box file or
// its lock file: the open fails with an error naming it, nothing is left
// open or locked, and no file of the box is touched, the compaction file
// included (it may hold the only good copy).
TEST_F(BoxTest, ABoxFileThatIsNotARegularFileIsRefused) {
    for (const char* taken : {"b.pellik", "b.lock"}) {
        SCOPED_TRACE(taken);
        TestFolder folder;
        Pellik engine;
        engine.init(folder.root());
        ASSERT_EQ(::mkfifo(folder.path(taken).c_str(), 0600), 0);
        { std::ofstream(folder.path("b.pellikc")) << "kept"; }
        try {
            engine.openBox("b");
            ADD_FAILURE() << "opened";
        } catch (const StorageError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "PellikError: open failed for \"" + folder.path(taken) + "\": not a regular file");
        }
        EXPECT_FALSE(engine.isBoxOpen("b"));
        EXPECT_TRUE(fs::is_fifo(folder.path(taken)));
        EXPECT_EQ(fs::file_size(folder.path("b.pellikc")), 4u);
        const std::string other = std::string(taken) == "b.pellik" ? "b.lock" : "b.pellik";
        EXPECT_FALSE(fs::exists(folder.path(other))) << other;
    }
}

TEST_F(BoxTest, EveryOperationAfterCloseIsRefused) {
    auto box = engine_.openBox("closing");
    box->put(1, "a");
    bool done = false;
    auto sub = box->watch([](const BoxChange&) {}, [&] { done = true; });
    box->close();
    EXPECT_TRUE(done);
    EXPECT_FALSE(fileExists(file("closing.lock")));
    EXPECT_TRUE(fileExists(file("closing.pellik")));
    EXPECT_FALSE(engine_.isBoxOpen("closing"));
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"get", [&] { box->get(1); }},
        {"length", [&] { box->length(); }},
        {"put", [&] { box->put(2, "b"); }},
        {"putAll",
         [&] {
             box->putAll({{3, 3}});
         }},
        {"deleteAll", [&] { box->deleteAll({1}); }},
        {"compact", [&] { box->compact(); }},
        {"watch", [&] { box->watch([](const BoxChange&) {}); }},
        {"keys", [&] { box->keys(); }},
    };
    for (const auto& [name, op] : operations) {
        try {
            op();
            ADD_FAILURE() << name << " worked on a closed box";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), "Box has already been closed.") << name;
        }
    }
    box->close();  // closing twice does nothing
    auto again = engine_.openBox("closing");
    EXPECT_NE(again, box);
    EXPECT_EQ(again->get(1), Value("a"));
}

TEST_F(BoxTest, DeletingRemovesTheBoxFilesOpenOrNot) {
    auto box = engine_.openBox("gone");
    box->put(1, 1);
    engine_.deleteBoxFiles("GONE");
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(engine_.isBoxOpen("gone"));
    for (const char* f : {"gone.pellik", "gone.lock"}) EXPECT_FALSE(fileExists(file(f))) << f;

    auto other = engine_.openBox("other");
    other->put(1, 1);
    other->close();
    writeFile(file("other.pellikc"), std::vector<std::uint8_t>{1, 2, 3});
    engine_.deleteBoxFiles("other");
    for (const char* f : {"other.pellik", "other.pellikc", "other.lock"}) EXPECT_FALSE(fileExists(file(f))) << f;
    engine_.deleteBoxFiles("never_there");
    EXPECT_EQ(engine_.openBox("gone")->length(), 0);
}

TEST_F(BoxTest, WritesOnlyWhenSomethingChanges) {
    auto box = engine_.openBox("quiet");
    box->put(1, "a");
    const auto size = fileSize(box->path());
    box->deleteAll({2, "x"});
    box->putAll({});
    EXPECT_EQ(fileSize(box->path()), size);
    box->deleteAll({1, 1});
    EXPECT_EQ(fileSize(box->path()), size + 13);  // one deletion frame, not two
}

TEST_F(BoxTest, ChangeStreamSeesWritesAfterTheyAreDoneAndListenersMayWrite) {
    auto box = engine_.openBox("events");
    std::vector<std::string> seen;
    auto sub = box->watch([&](const BoxChange& c) {
        seen.push_back(c.key.toString() + (c.deleted ? " deleted " : " = ") + c.value.toString());
        // A listener writing to the box gets its own events after this one.
        if (c.key == Key(1) && !c.deleted) box->put(100, box->length());
    });
    box->putAll({{1, "a"}, {2, "b"}});
    box->remove(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"1 = a", "2 = b", "100 = 2", "1 deleted a"}));
    sub.cancel();
    box->put(3, "c");
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(BoxTest, AValueTheFormatCannotHoldFailsBeforeAnythingChanges) {
    auto box = engine_.openBox("strict");
    box->put(1, "kept");
    std::vector<BoxChange> events;
    auto sub = box->watch([&](const BoxChange& c) { events.push_back(c); });
    const auto size = fileSize(box->path());
    EXPECT_THROW(box->putAll({{2, "fine"}, {Key(int64_t{1} << 40), "key too large"}}), StorageError);
    EXPECT_THROW(box->put(Key(std::string(256, 'k')), 1), StorageError);
    EXPECT_EQ(fileSize(box->path()), size);
    EXPECT_EQ(box->length(), 1);
    EXPECT_TRUE(events.empty());
    box->put(2, "next");
    EXPECT_EQ(engine_.openBox("strict")->get(2), Value("next"));
}

TEST_F(BoxTest, CrossingTheCompactionLineCompactsInTheSameWrite) {
    auto box = engine_.openBox("busy");
    for (int i = 0; i < 400; ++i) box->put(i, i);
    for (int i = 0; i < 60; ++i) box->put(i, -i);
    EXPECT_EQ(box->deletedFrameCount(), 60);
    const auto before = fileSize(box->path());
    box->put(60, -60);  // the 61st dead frame: 61 / 400 > 0.15
    EXPECT_EQ(box->deletedFrameCount(), 0);
    EXPECT_LT(fileSize(box->path()), before);
    EXPECT_FALSE(fileExists(file("busy.pellikc")));
    box->close();
    auto reopened = engine_.openBox("busy");
    EXPECT_EQ(reopened->length(), 400);
    EXPECT_EQ(reopened->get(60), Value(-60));
    EXPECT_EQ(reopened->get(61), Value(61));
    EXPECT_EQ(reopened->deletedFrameCount(), 0);
}

TEST_F(BoxTest, EncryptedBoxRoundTripsAndHidesValues) {
    std::vector<std::uint8_t> key(32);
    for (int i = 0; i < 32; ++i) key[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i * 7);
    {
        auto box = engine_.openBox("secret", std::make_shared<AesBoxCipher>(key));
        box->put("pw", "correct horse battery staple");
        box->close();
    }
    const auto bytes = readFile(file("secret.pellik"));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("horse"), std::string::npos);
    EXPECT_NE(text.find("pw"), std::string::npos);  // keys stay in the clear
    auto box = engine_.openBox("secret", std::make_shared<AesBoxCipher>(key));
    EXPECT_EQ(box->get("pw"), Value("correct horse battery staple"));
}

TEST_F(BoxTest, AnotherThreadGetsAnErrorNotARace) {
    auto box = engine_.openBox("owned");
    box->put(1, "mine");
    std::vector<std::string> errors;
    std::thread other([&] {
        const std::vector<std::function<void()>> calls = {
            [&] { box->get(1); },
            [&] { box->put(2, "theirs"); },
            [&] { box->close(); },
            [&] { engine_.openBox("owned"); },
            [&] { engine_.isBoxOpen("owned"); },
            [&] { engine_.init(folder_.root()); },
        };
        for (const auto& call : calls) {
            try {
                call();
                errors.push_back("no error");
            } catch (const StorageError& e) {
                errors.push_back(e.message());
            }
        }
    });
    other.join();
    ASSERT_EQ(errors.size(), 6u);
    for (const auto& e : errors) EXPECT_NE(e.find("belongs to the thread that initialised it"), std::string::npos) << e;
    EXPECT_TRUE(box->isOpen());
    EXPECT_EQ(box->length(), 1);
}

// The reading half of an open runs on another thread; the box opens on the
// engine's thread with what was read and is an ordinary box from then on.
TEST_F(BoxTest, ABoxReadOnAnotherThreadOpensOnTheEngines) {
    std::vector<std::uint8_t> key(32, 9);
    const auto cipher = std::make_shared<AesBoxCipher>(key);
    {
        auto box = engine_.openBox("notes", cipher);
        box->putAll({{1, "one"}, {2, Value::bytes({2})}, {"next", 3}});
        box->remove(2);
        box->close();
    }
    std::unique_ptr<PendingBox> pending;
    std::thread loader([&] { pending = engine_.loadBox("Notes", cipher); });
    loader.join();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->name(), "notes");
    EXPECT_FALSE(engine_.isBoxOpen("notes"));

    auto box = engine_.adoptBox(std::move(pending));
    EXPECT_EQ(engine_.findOpenBox("notes"), box);
    EXPECT_EQ(describe(contentsOf(*box)), "1=one 'next'=3 ");
    EXPECT_EQ(box->deletedFrameCount(), 1);
    box->put(4, "four");
    EXPECT_EQ(engine_.openBox("notes", cipher), box);
    box->close();
    EXPECT_EQ(describe(contentsOf(*engine_.openBox("notes", cipher))), "1=one 4=four 'next'=3 ");
}

TEST_F(BoxTest, ABoxReadButNeverOpenedLeavesNoLockBehind) {
    engine_.openBox("kept")->put(1, "one");
    // Held by the open box: refused, as another holder would be.
    std::thread([&] { EXPECT_THROW(engine_.loadBox("kept"), StorageError); }).join();
    EXPECT_THROW(engine_.adoptBox(nullptr), StorageError);
    EXPECT_THROW(engine_.loadBox("../outside"), StorageError);

    // Dropped on the thread that read it: the lock goes with it.
    std::thread([&] { EXPECT_NE(engine_.loadBox("dropped"), nullptr); }).join();
    EXPECT_FALSE(fs::exists(file("dropped.lock")));
    EXPECT_NO_THROW(engine_.openBox("dropped")->put(1, "mine"));

    // A record that passes its CRC and cannot be decoded (type id 250 has no
    // adapter) fails the read; nothing stays locked.
    std::vector<std::uint8_t> frame = {15, 0, 0, 0, 0, 1, 0, 0, 0, 250, 7};
    const std::uint32_t crc = crc32(frame);
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    writeFile(file("undecodable.pellik"), frame);
    std::thread([&] {
        try {
            engine_.loadBox("undecodable");
            ADD_FAILURE() << "read";
        } catch (const StorageError& e) {
            EXPECT_NE(std::string(e.what()).find("unknown typeId"), std::string::npos) << e.what();
        }
    }).join();
    EXPECT_FALSE(fs::exists(file("undecodable.lock")));
    EXPECT_EQ(readFile(file("undecodable.pellik")), frame);
}

TEST_F(BoxTest, AFailingListenerDoesNotTurnADoneWriteIntoAnError) {
    auto box = engine_.openBox("loud");
    int calls = 0;
    auto failing = box->watch([&](const BoxChange&) {
        ++calls;
        throw std::runtime_error("listener broke");
    });
    auto quiet = box->watch([&](const BoxChange&) { ++calls; });
    notices_.take();
    EXPECT_NO_THROW(box->put(1, "kept"));
    EXPECT_NE(notices_.take().find("listener broke"), std::string::npos);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(box->get(1), Value("kept"));
}

TEST(IsolateGuard, WarnsOnlyOutsideTheSafeIsolates) {
    const struct {
        const char* name;
        bool warns;
    } cases[] = {{"main", false}, {"_pellik_isolate", false}, {"test_suite_7", true}, {"worker", true}, {"", true}};
    TestFolder folder;
    for (const auto& c : cases) {
        std::string printed;
        std::thread t([&] {
            setCurrentIsolateName(c.name);
            if (std::string(c.name).empty()) setCurrentIsolateName("");
            RecordingNotices notices;
            Pellik engine(FileEnv::posix(), notices);
            engine.init(folder.root());
            printed = notices.take();
        });
        t.join();
        if (c.warns) {
            EXPECT_NE(printed.find("Accessing Pellik from an unsafe isolate (current isolate: \"" +
                                   std::string(c.name) + "\")"),
                      std::string::npos)
                << printed;
            EXPECT_EQ(printed.rfind("\u26a0\ufe0f WARNING: PELLIK MULTI-ISOLATE RISK DETECTED \u26a0\ufe0f\n\n", 0),
                      0u);
        } else {
            EXPECT_EQ(printed, "") << c.name;
        }
    }
    EXPECT_EQ(currentIsolateName(), "main");
}

}  // namespace
}  // namespace pellik
