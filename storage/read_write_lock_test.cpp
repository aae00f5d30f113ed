/*
 * Checks the order in which operations on the lock run, using threads that write their start and
 * end to a shared journal. start() returns only when its operation is queued, which fixes the call
 * order without timing assumptions. A gate holds the first operation open while later ones queue
 * up behind it or overlap with it. The last test needs no extra threads and covers errors and
 * nesting.
 */
#include "read_write_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellik {
namespace {

// Waits (without asserting on time) until `n` operations have been started.
void waitForPending(const ReadWriteLock& lock, size_t n) {
    while (lock.pending() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class Journal {
public:
    void add(const std::string& s) {
        std::lock_guard<std::mutex> g(m_);
        entries_.push_back(s);
    }
    // Returns a copy, as other threads may still be adding entries.
    std::vector<std::string> entries() {
        std::lock_guard<std::mutex> g(m_);
        return entries_;
    }

private:
    std::mutex m_;
    std::vector<std::string> entries_;
};

// Starts one operation of `kind` on its own thread and waits until the lock
// has queued it, so that call order is known.
std::thread start(ReadWriteLock& lock, Journal& journal, const std::string& kind, const std::string& name,
                  std::shared_future<void> gate = {}) {
    // The count must not drop before the wait below sees it rise. The tests ensure this by keeping
    // the first operation at its gate; an operation that finished too early could leave the wait
    // looping forever.
    const size_t before = lock.pending();
    std::thread t([&lock, &journal, kind, name, gate] {
        auto op = [&] {
            journal.add(name + " start");
            // A default-constructed future is not valid, so operations started without a gate run
            // straight through.
            if (gate.valid()) gate.wait();
            journal.add(name + " end");
        };
        if (kind == "read") lock.runRead(op);
        if (kind == "write") lock.runWrite(op);
        if (kind == "exclusive") lock.runExclusive(op);
    });
    waitForPending(lock, before + 1);
    return t;
}

TEST(ReadWriteLock, RunsWritesInCallOrderAndExclusiveOperationsAlone) {
    const struct {
        const char* name;
        std::vector<std::string> kinds;
        std::vector<std::string> expected;
    } cases[] = {
        {"writes queue in call order",
         {"write", "write", "write"},
         {"0 start", "0 end", "1 start", "1 end", "2 start", "2 end"}},
        {"an exclusive operation waits for an earlier read and blocks a later one",
         {"read", "exclusive", "read"},
         {"0 start", "0 end", "1 start", "1 end", "2 start", "2 end"}},
        {"a write waits for an earlier exclusive one",
         {"exclusive", "write", "exclusive"},
         {"0 start", "0 end", "1 start", "1 end", "2 start", "2 end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadWriteLock lock;
        Journal journal;
        std::promise<void> release;
        std::shared_future<void> gate = release.get_future().share();
        std::vector<std::thread> threads;
        // Only the first operation gets the gate. The loop after it waits for "0 start", so the
        // later ones find it running and not just queued.
        threads.push_back(start(lock, journal, c.kinds[0], "0", gate));
        while (journal.entries().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Each call waits for pending() to go up by one, from 1 to 2 and then to 3, so tickets
        // follow the index.
        for (size_t i = 1; i < c.kinds.size(); ++i)
            threads.push_back(start(lock, journal, c.kinds[i], std::to_string(i)));
        // Until here the journal holds only "0 start"; a later operation that had wrongly begun
        // could put its start before "0 end".
        release.set_value();
        for (auto& t : threads) t.join();
        EXPECT_EQ(journal.entries(), c.expected);
        EXPECT_EQ(lock.pending(), 0u);
    }
}

TEST(ReadWriteLock, ReadsOverlapWithAWrite) {
    ReadWriteLock lock;
    Journal journal;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::thread writer = start(lock, journal, "write", "w", gate);
    while (journal.entries().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Runs on the test's own thread. If a read waited for the earlier write, this call would never
    // return, because the gate opens only on the next line.
    lock.runRead([&] { journal.add("read"); });
    release.set_value();
    writer.join();
    EXPECT_EQ(journal.entries(), (std::vector<std::string>{"w start", "read", "w end"}));
}

TEST(ReadWriteLock, AnErrorReachesOnlyItsCallerAndNestingIsRefused) {
    ReadWriteLock lock;
    // The entry has to be removed although the operation throws; otherwise the exclusive operation
    // after it would wait forever.
    EXPECT_THROW(lock.runWrite([]() -> int { throw std::runtime_error("disk full"); }), std::runtime_error);
    EXPECT_EQ(lock.runExclusive([] { return 7; }), 7);
    // The inner call is refused on the same thread, and the outer write still finishes normally.
    lock.runWrite([&] { EXPECT_THROW(lock.runWrite([] {}), StorageError); });
    EXPECT_EQ(lock.runWrite([] { return std::string("after"); }), "after");
    EXPECT_EQ(lock.pending(), 0u);
}

}  // namespace
}  // namespace pellik
