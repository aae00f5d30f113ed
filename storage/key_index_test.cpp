/*
 * Checks KeyIndex and the two compaction rules against expected contents, events and counters.
 * Most index tests write frames, drain the change stream through Recorded and compare the result
 * as text or as lists of BoxChange. The cancel tests are tables of cases, each run on a fresh
 * index, and one test compares 20000 random writes with a plain map.
 */
#include "key_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/testing/test_support.h"

namespace pellik {
// GoogleTest finds PrintTo by argument-dependent lookup, which does not search the unnamed
// namespace below; it has to stand outside it for failures to print readable changes.
inline void PrintTo(const BoxChange& c, std::ostream* os) {
    *os << "BoxChange(" << c.key.toString() << ", " << c.value.toString() << (c.deleted ? ", deleted)" : ")");
}
namespace {

// The index with a recorder on its change stream.
struct Recorded {
    KeyIndex index;
    std::vector<BoxChange> events;
    // The listener captures this, so a Recorded must not be copied or moved. Declared last, the
    // subscription is set up after the index and the event list it uses, and is destroyed before
    // them.
    ChangeStream::Subscription subscription =
        index.changes().listen([this](const BoxChange& c) { events.push_back(c); });

    std::vector<BoxChange> take() {
        // Changes are only queued when they happen; without this call the listener would not have
        // seen them yet.
        index.changes().deliver();
        auto out = std::move(events);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before the
        // next recording.
        events.clear();
        return out;
    }
    // key -> value of every record, in key order, as text.
    std::string contents() const {
        std::string out;
        index.forEach([&](const Key& k, const Frame& f) { out += k.toString() + "=" + f.value.toString() + " "; });
        return out;
    }
};

Frame put(Key k, Value v) { return Frame::put(std::move(k), std::move(v)); }
Frame del(Key k) { return Frame::deletion(std::move(k)); }
BoxChange changed(Key k, Value v) { return BoxChange{std::move(k), std::move(v), false}; }
BoxChange removed(Key k, Value v) { return BoxChange{std::move(k), std::move(v), true}; }

// Follows key 1 through insert, replacement and deletion. The replacement makes \"a\" dead and the
// deletion makes \"b\" dead, which gives the count of 2.
TEST(KeyIndex, InsertFrameReplacesDeletesAndCountsDeadFrames) {
    Recorded r;
    EXPECT_FALSE(r.index.insertFrame(put(1, "a")).has_value());
    auto old = r.index.insertFrame(put(1, "b"));
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->value, Value("a"));
    EXPECT_EQ(r.index.length(), 1);
    EXPECT_EQ(r.index.deletedFrameCount(), 1);
    // Deleting an absent key: no change, no event, no dead frame.
    EXPECT_FALSE(r.index.insertFrame(del(7)).has_value());
    EXPECT_EQ(r.index.deletedFrameCount(), 1);
    EXPECT_TRUE(r.index.insertFrame(del(1)).has_value());
    EXPECT_EQ(r.index.deletedFrameCount(), 2);
    EXPECT_EQ(r.index.length(), 0);
    // Written without notification, so it must be missing from the events below; being a string
    // key, it must also leave the auto-increment at 1.
    r.index.insertFrame(put("s", 1), /*notify=*/false);
    EXPECT_EQ(r.take(), (std::vector<BoxChange>{changed(1, "a"), changed(1, "b"), removed(1, "b")}));
    EXPECT_EQ(r.index.autoIncrement(), 1);
}

// Commit only drops the queue entry: the contents and events checked here come from
// beginTransaction alone. The removal event for key 1 carries the old value \"a\", since a
// deletion frame has no value to report.
TEST(KeyIndex, CommitKeepsTheChangesAndTheirEvents) {
    Recorded r;
    ASSERT_TRUE(r.index.beginTransaction({put(1, "a"), put("k", true)}));
    EXPECT_EQ(r.index.pendingTransactions(), 1u);
    r.index.commitTransaction();
    ASSERT_TRUE(r.index.beginTransaction({del(1), put("k", false)}));
    r.index.commitTransaction();
    EXPECT_EQ(r.index.pendingTransactions(), 0u);
    EXPECT_EQ(r.contents(), "k=false ");
    EXPECT_EQ(r.take(),
              (std::vector<BoxChange>{changed(1, "a"), changed("k", true), removed(1, "a"), changed("k", false)}));
    // Deleting only absent keys is no transaction at all.
    EXPECT_FALSE(r.index.beginTransaction({del(1), del("zz")}));
    EXPECT_EQ(r.index.pendingTransactions(), 0u);
    EXPECT_TRUE(r.take().empty());
}

// In the mixed batch, added holds 1 and 2 while deleted holds the old frames of 1 and x. The
// cancel first puts those two back, then skips 1 as already restored and erases 2, which gives
// three reverse events.
TEST(KeyIndex, CancelOfTheOnlyPendingTransactionRestoresTheIndex) {
    const struct {
        const char* name;
        std::vector<Frame> before;
        std::vector<Frame> batch;
        std::string contents;
        std::vector<BoxChange> reverse;
    } cases[] = {
        {"a new key goes again", {}, {put(1, "a")}, "", {removed(1, "a")}},
        {"a replaced value comes back", {put(1, "a")}, {put(1, "b")}, "1=a ", {changed(1, "a")}},
        {"a deleted key comes back", {put(1, "a")}, {del(1)}, "1=a ", {changed(1, "a")}},
        {"a batch naming a key twice restores what was there before it",
         {put(1, "a")},
         {put(1, "b"), put(1, "c")},
         "1=a ",
         {changed(1, "a")}},
        {"a mixed batch is undone whole",
         {put(1, "a"), put("x", 1)},
         {put(1, "b"), put(2, "new"), del("x")},
         "1=a x=1 ",
         {changed(1, "a"), changed("x", 1), removed(2, "new")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r;
        // The case is const and insertFrame takes an rvalue, so each frame is copied. Passing
        // false keeps the setup out of the recorded events.
        for (const auto& f : c.before) r.index.insertFrame(Frame(f), false);
        const auto deadBefore = r.index.deletedFrameCount();
        ASSERT_TRUE(r.index.beginTransaction(c.batch));
        // Throws away the events of the batch itself, so that only those of the cancel are
        // compared.
        r.take();
        r.index.cancelTransaction();
        EXPECT_EQ(r.index.pendingTransactions(), 0u);
        EXPECT_EQ(r.contents(), c.contents);
        auto events = r.take();
        // The order over keys of a cancel is the hash map's; compare as sets.
        auto byKey = [](const BoxChange& a, const BoxChange& b) { return a.key.toString() < b.key.toString(); };
        std::sort(events.begin(), events.end(), byKey);
        auto expected = c.reverse;
        std::sort(expected.begin(), expected.end(), byKey);
        EXPECT_EQ(events, expected);
        // Dead frames are not rolled back: the failed write may have left some.
        EXPECT_GE(r.index.deletedFrameCount(), deadBefore);
        EXPECT_EQ(r.index.checkStructure(), "");
    }
}

// Writes are queued behind each other; the oldest fails while later ones are
// still pending and must keep what they wrote.
TEST(KeyIndex, CancelWithSeveralPendingKeepsLaterTransactionsConsistent) {
    // In the three-pending case, the middle transaction holds \"b\" as the frame it displaced.
    // Cancelling the first swaps that for \"a\" and emits nothing, since \"c\" is still current.
    // Cancelling the middle one then restores \"a\", while key 2 of the last stays. Had the swap
    // not happened, the second cancel would bring back \"b\", which was never written.
    const struct {
        const char* name;
        std::vector<Frame> before;
        std::vector<std::vector<Frame>> batches;  // all begun; the first is cancelled
        std::string afterCancel;
        std::vector<BoxChange> reverse;
        // Then the next one is cancelled as well.
        std::string afterSecondCancel;
    } cases[] = {
        {"a later write of the same key keeps its value",
         {put(1, "a")},
         {{put(1, "b")}, {put(1, "c")}},
         "1=c ",
         {},
         "1=a "},
        {"a later write of a key the first one added keeps it", {}, {{put(1, "b")}, {put(1, "c")}}, "1=c ", {}, ""},
        {"a later delete of a replaced key stays deleted", {put(1, "a")}, {{put(1, "b")}, {del(1)}}, "", {}, "1=a "},
        {"a later delete of an added key stays deleted", {}, {{put(1, "b")}, {del(1)}}, "", {}, ""},
        {"unrelated keys of the first one are undone, the later one's stay",
         {put(1, "a")},
         {{put(1, "b"), put(2, "x")}, {put(3, "y")}},
         "1=a 3=y ",
         {changed(1, "a"), removed(2, "x")},
         "1=a "},
        {"three pending: the middle one took the key, the last one is untouched",
         {put(1, "a")},
         {{put(1, "b")}, {put(1, "c")}, {put(2, "z")}},
         "1=c 2=z ",
         {},
         "1=a 2=z "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r;
        for (const auto& f : c.before) r.index.insertFrame(Frame(f), false);
        // All batches are begun before any is settled, so the first cancel has to work around the
        // later ones.
        for (const auto& batch : c.batches) ASSERT_TRUE(r.index.beginTransaction(batch));
        r.take();
        r.index.cancelTransaction();
        EXPECT_EQ(r.contents(), c.afterCancel);
        auto events = r.take();
        auto byKey = [](const BoxChange& a, const BoxChange& b) { return a.key.toString() < b.key.toString(); };
        std::sort(events.begin(), events.end(), byKey);
        // Only the actual events are sorted here, so a case with several reverse events must list
        // them in key order.
        EXPECT_EQ(events, c.reverse);
        EXPECT_EQ(r.index.pendingTransactions(), c.batches.size() - 1);
        // The front of the queue is now the second batch, whose undo data the first cancel may
        // have rewritten.
        r.index.cancelTransaction();
        EXPECT_EQ(r.contents(), c.afterSecondCancel);
        EXPECT_EQ(r.index.checkStructure(), "");
    }
}

// The early listener leaves before key 3 is written and so sees 1 and 2. The late one joins after
// key 1 is queued but before it is delivered, and must still not receive it.
TEST(KeyIndex, EventsReachOnlyListenersSubscribedWhenTheyHappened) {
    KeyIndex index;
    std::vector<std::string> early, late;
    auto first = index.changes().listen([&](const BoxChange& c) { early.push_back(c.key.toString()); });
    index.insertFrame(put(1, "a"));
    auto second = index.changes().listen([&](const BoxChange& c) { late.push_back(c.key.toString()); });
    index.insertFrame(put(2, "b"));
    index.changes().deliver();
    first.cancel();
    index.insertFrame(put(3, "c"));
    bool done = false;
    auto third = index.changes().listen({}, [&] { done = true; });
    // No deliver() follows the put of key 3, so closing has to hand out what is still queued as
    // well as call the done callback.
    index.close();
    EXPECT_EQ(early, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(late, (std::vector<std::string>{"2", "3"}));
    EXPECT_TRUE(done);
}

// The index keeps a hash directory beside the ordered list; both must agree
// with a plain map under any mix of puts, replacements and deletions.
TEST(KeyIndex, FindAndOrderMatchAnOrderedMapUnderRandomWrites) {
    // The fixed seed makes each run repeat the same writes, so a failure can be reproduced.
    std::mt19937_64 rng(11);
    KeyIndex index;
    std::map<std::string, std::string> model;  // "i:<n>" / "s:<text>" -> value
    // Every fourth number becomes a string key and the others integers, so both kinds mix in one
    // index. The model uses the bare number as its name, which is distinct for each key.
    auto keyOf = [](unsigned n) -> Key {
        if (n % 4 == 0) return Key("s" + std::to_string(n));
        return Key(static_cast<std::int64_t>(n) * 1024);  // strided, to collide in a naive table
    };
    for (int step = 0; step < 20000; ++step) {
        const unsigned n = static_cast<unsigned>(rng() % 3000);
        const Key key = keyOf(n);
        const std::string name = std::to_string(n);
        // About a third of the steps delete, often a key that is absent, which must leave both
        // sides unchanged.
        if (rng() % 3 == 0) {
            index.insertFrame(del(key), false);
            model.erase(name);
        } else {
            const std::string v = std::to_string(step);
            index.insertFrame(put(key, v), false);
            model[name] = v;
        }
        if (step % 500 == 0 || step == 19999) {
            // Walks all 3000 possible keys rather than the model's entries, so a deleted key that
            // can still be found is caught too.
            for (unsigned m = 0; m < 3000; ++m) {
                const Frame* f = index.find(keyOf(m));
                const auto it = model.find(std::to_string(m));
                ASSERT_EQ(f != nullptr, it != model.end()) << m;
                if (f != nullptr) {
                    ASSERT_EQ(f->value, Value(it->second));
                }
            }
            ASSERT_EQ(index.length(), static_cast<std::int64_t>(model.size()));
            ASSERT_EQ(index.checkStructure(), "");
        }
    }
}

// Both limits are strict. 1500 of 10000 gives the same double as the literal 0.15 and does not
// pass, while 1501 does.
TEST(CompactionPolicy, CompactsPastSixtyDeadFramesOverFifteenPercent) {
    const struct {
        std::int64_t entries, deleted;
        bool compact;
    } cases[] = {
        {400, 61, true},                     // 0.1525
        {400, 60, false},                    // never at 60
        {0, 60, false},      {0, 61, true},  // an empty box full of dead frames
        {407, 61, false},                    // 0.1499
        {10000, 1501, true}, {10000, 1500, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultCompactionPolicy(c.entries, c.deleted), c.compact) << c.entries << " " << c.deleted;
    }
}

// Live bytes are the file's minus the dead ones: 3 MiB with half of it dead is a tie and stays,
// and one more dead byte tips it. With 10 MiB and 2 MiB dead the allowance is passed, but 8 MiB
// are live.
TEST(CompactionPolicy, CompactsWhenDeadBytesOutweighTheLiveOnesAndAMebibyte) {
    constexpr std::int64_t MiB = 1 << 20;
    const struct {
        std::int64_t file, dead;
        bool compact;
    } cases[] = {
        {3 * MiB, 3 * MiB / 2 + 1, true}, {3 * MiB, 3 * MiB / 2, false},  // as many dead bytes as live ones
        {3 * MiB / 2, MiB, false},                                        // not past 1 MiB
        {3 * MiB / 2, MiB + 1, true},     {10 * MiB, 2 * MiB, false},    {0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tooManyDeadBytes(c.file, c.dead), c.compact) << c.file << " " << c.dead;
    }
}

TEST(KeyIndex, CountsTheBytesOfDeadFrames) {
    KeyIndex index;
    const auto frame = [](Key key, std::int64_t length, bool deleted = false) {
        Frame f = deleted ? Frame::deletion(std::move(key)) : Frame::put(std::move(key), Value(1));
        // The length is set by hand to give the byte sums below known terms.
        f.length = length;
        return f;
    };
    index.add(frame(1, 100));
    index.add(frame(2, 50));
    EXPECT_EQ(index.deadByteCount(), 0);
    index.add(frame(1, 120));  // replaces 100 bytes
    EXPECT_EQ(index.deadByteCount(), 100);
    index.add(frame(2, 13, true));  // the deleted 50 and the deletion frame itself
    EXPECT_EQ(index.deadByteCount(), 163);
    // The bytes come from three frames, 100 + 50 + 13, but the count covers displaced records
    // only, so the deletion frame is not in it.
    EXPECT_EQ(index.deletedFrameCount(), 2);
    // Clears the byte total along with the frame count, despite its name.
    index.resetDeletedFrameCount();
    EXPECT_EQ(index.deadByteCount(), 0);
}

}  // namespace
}  // namespace pellik
