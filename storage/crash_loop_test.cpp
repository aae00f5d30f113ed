#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "pellik/pellik.h"
#include "storage/testing/box_testing.h"
#include "storage/testing/child_process.h"
#include "storage/testing/recording_notices.h"

namespace pellik {
namespace {

using namespace pellik::testing;

constexpr int kOperations = 2000;

// Operation i of the workload, applied to a box or to the model of one.
// Mixed single puts, batches, deletions, string keys and explicit
// compactions; the replacements make automatic compaction run often too.
struct Workload {
    static void apply(int i, Box& box) {
        switch (i % 10) {
            case 6: box.putAll({{100 + i % 37, i}, {"batch", i}, {200 + i % 5, std::string(i % 300, 'b')}}); break;
            case 7: box.deleteAll({(i * 7) % 37, 100 + (i * 3) % 37}); break;
            case 8: box.put("s" + std::to_string(i % 11), i); break;
            case 9:
                if (i % 30 == 29) {
                    box.compact();
                    break;
                }
                [[fallthrough]];
            default: box.put(i % 37, "v" + std::to_string(i));
        }
    }
    static void apply(int i, Contents& model) {
        switch (i % 10) {
            case 6:
                model.insert_or_assign(100 + i % 37, i);
                model.insert_or_assign("batch", i);
                model.insert_or_assign(200 + i % 5, std::string(i % 300, 'b'));
                break;
            case 7:
                model.erase((i * 7) % 37);
                model.erase(100 + (i * 3) % 37);
                break;
            case 8: model.insert_or_assign("s" + std::to_string(i % 11), i); break;
            case 9:
                if (i % 30 == 29) break;
                [[fallthrough]];
            default: model.insert_or_assign(i % 37, "v" + std::to_string(i));
        }
    }
};

// A child writes and compacts, reporting each operation once it returned,
// and is killed with SIGKILL at a random moment. The reopened box must hold
// the result of a prefix of the operations that includes every operation
// the child saw complete.
TEST(CrashLoop, AKilledWriterLeavesAPrefixThatIncludesEveryCompletedWrite) {
    TestFolder folder;
    // A fresh seed each run, printed; QV_CRASH_LOOP_SEED replays one (the
    // same kill points; where a kill lands inside a write still depends on
    // the machine's timing).
    std::uint64_t seed = std::random_device{}();
    seed = (seed << 32) ^ std::random_device{}();
    if (const char* replay = std::getenv("QV_CRASH_LOOP_SEED"); replay != nullptr && *replay != '\0') {
        seed = std::stoull(replay);
    }
    std::printf("crash loop seed %llu (replay: QV_CRASH_LOOP_SEED=%llu)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay: QV_CRASH_LOOP_SEED=" + std::to_string(seed) + ")");
    std::mt19937_64 rng(seed);
    std::vector<std::string> models(kOperations + 1);
    {
        Contents model;
        models[0] = describe(model);
        for (int i = 0; i < kOperations; ++i) {
            Workload::apply(i, model);
            models[static_cast<size_t>(i) + 1] = describe(model);
        }
    }
    int sawRecovery = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string dir = folder.path("round" + std::to_string(round));
        ChildProcess writer([&](const ChildProcess::Channel& channel) {
            Pellik engine;
            engine.init(dir);
            auto box = engine.openBox("crash");
            channel.say("open");
            for (int i = 0; i < kOperations; ++i) {
                Workload::apply(i, *box);
                channel.say(std::to_string(i));
            }
            channel.say("finished");
            channel.hear();
            return 0;
        });
        ASSERT_EQ(writer.hear(), "open");
        const int wanted = static_cast<int>(rng() % 600);
        int completed = 0;
        for (; completed < wanted; ++completed) {
            if (writer.hear() != std::to_string(completed)) break;
        }
        if (rng() % 2 == 0) ::usleep(static_cast<useconds_t>(rng() % 2000));
        writer.kill(SIGKILL);
        writer.wait();

        RecordingNotices notices;
        Pellik engine(FileEnv::posix(), notices);
        engine.init(dir);
        auto box = engine.openBox("crash");
        if (box->recovery().bytesSetAside > 0) ++sawRecovery;
        Contents contents;
        for (const Key& k : box->keys()) contents.emplace(k, box->get(k));
        const std::string found = describe(contents);
        int prefix = -1;
        for (int k = completed; k <= kOperations && prefix < 0; ++k) {
            if (models[static_cast<size_t>(k)] == found) prefix = k;
        }
        ASSERT_GE(prefix, completed) << "after " << completed << " completed operations the box holds " << found;
        // The box stays usable after the crash.
        box->put("after crash", round);
        box->close();
        EXPECT_EQ(engine.openBox("crash")->get("after crash"), Value(round));
    }
    RecordProperty("rounds_with_a_torn_tail", sawRecovery);
}

}  // namespace
}  // namespace pellik
