/*
 * Checks the key order and the skip list built on it against independent references. The first two
 * tests pin the order of strings: UTF-8 bytes go to compareUtf16CodeUnits while the expected
 * answer comes from real UTF-16 strings, and then a list is iterated over keys with a known order.
 * The other tests drive a list with random or patterned operations, two of them mirroring each
 * change into a std::map that uses the same comparator, and call checkStructure, where an empty
 * string means that the structure holds. The generators have fixed seeds, so a failing round or
 * step can be repeated.
 */
#include "skip_list.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "key_order.h"

namespace pellik {
namespace {

using TestKey = std::variant<int64_t, std::string>;

// Three-way order over a mixed key. The variant index decides first, so every integer sorts before
// every string, and values are compared only between keys of the same kind.
struct TestKeyCompare {
    int operator()(const TestKey& a, const TestKey& b) const {
        if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
        if (a.index() == 0) {
            // Compares instead of subtracting, because x - y can overflow int64_t and need not fit
            // the int result.
            const int64_t x = std::get<0>(a), y = std::get<0>(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return compareUtf16CodeUnits(std::get<1>(a), std::get<1>(b));
    }
};
// Turns the three-way result into the strict less-than that std::map needs, so model and list
// share one order and one notion of equal keys.
struct TestKeyLess {
    bool operator()(const TestKey& a, const TestKey& b) const { return TestKeyCompare()(a, b) < 0; }
};

using List = IndexableSkipList<TestKey, int, TestKeyCompare>;

// Encodes one code point as one to four bytes; the lead byte carries the top bits and each later
// byte six more. U+00E9 takes the second branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
// Surrogate values are not rejected, so callers must pass real characters.
std::string toUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::u16string toUtf16(const std::vector<char32_t>& chars) {
    std::u16string out;
    for (char32_t c : chars) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Characters above U+FFFF become a surrogate pair. U+1F600 minus 0x10000 is 0xF600;
            // its top ten bits, 0x3D, give D83D and its low ten bits, 0x200, give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

// Characters from every range whose UTF-8 and UTF-16 orders could disagree.
char32_t randomChar(std::mt19937_64& rng) {
    // The entries sit on the edges of the encodings: U+07FF and U+0800 separate two from three
    // UTF-8 bytes, U+D7FF and U+E000 enclose the surrogates, and U+FFFF and U+10000 separate one
    // UTF-16 unit from two.
    static const char32_t pool[] = {U'A',      U'a',          U'b',          U'Z',         U'\u00e9',
                                    U'\u07ff', U'\u0800',     U'\ud7ff',     U'\ue000',    U'\uffee',
                                    U'\uffff', U'\U00010000', U'\U0001f600', U'\U0010ffff'};
    return pool[rng() % std::size(pool)];
}

TEST(KeyOrder, StringsCompareByUtf16CodeUnits) {
    std::mt19937_64 rng(7);
    for (int round = 0; round < 20000; ++round) {
        std::vector<char32_t> a, b;
        // Each length is 0 to 3, so empty strings occur. When b starts as a copy of a, lb == 0
        // makes the two equal, and a larger lb makes a a proper prefix of b.
        const int la = static_cast<int>(rng() % 4), lb = static_cast<int>(rng() % 4);
        for (int i = 0; i < la; ++i) a.push_back(randomChar(rng));
        // Share a prefix often so that the deciding character is deep inside.
        if (rng() % 2 == 0) b = a;
        for (int i = 0; i < lb; ++i) b.push_back(randomChar(rng));
        std::string ua, ub;
        for (char32_t c : a) ua += toUtf8(c);
        for (char32_t c : b) ub += toUtf8(c);
        const std::u16string wa = toUtf16(a), wb = toUtf16(b);
        // std::u16string compares unsigned code units and puts a proper prefix first, which gives
        // the reference order. The result must be exactly -1, 0 or 1; another negative or positive
        // number would fail the assertion.
        const int expected = wa < wb ? -1 : (wb < wa ? 1 : 0);
        ASSERT_EQ(compareUtf16CodeUnits(ua, ub), expected) << "round " << round;
    }
}

TEST(KeyOrder, IterationPutsIntsFirstThenStringsByCodeUnit) {
    List list;
    const std::vector<TestKey> keys = {TestKey{std::string("b")},
                                       TestKey{int64_t{0}},
                                       TestKey{std::string("ab")},
                                       TestKey{std::string("B")},
                                       TestKey{int64_t{-5}},
                                       TestKey{std::string("a")},
                                       TestKey{std::string("\xef\xbd\xa1")},      // U+FF61
                                       TestKey{std::string("\xf0\x9f\x98\x80")},  // U+1F600
                                       TestKey{int64_t{4294967295}},
                                       TestKey{std::string("")}};
    for (size_t i = 0; i < keys.size(); ++i) list.insert(keys[i], static_cast<int>(i));
    std::vector<TestKey> order;
    list.forEach([&](const TestKey& k, int) { order.push_back(k); });
    // U+1F600 comes before U+FF61 because its first UTF-16 unit is D83D; by UTF-8 bytes, F0
    // against EF, the two would swap. The empty string is the smallest string but still follows
    // the largest integer.
    const std::vector<TestKey> expected = {TestKey{int64_t{-5}},
                                           TestKey{int64_t{0}},
                                           TestKey{int64_t{4294967295}},
                                           TestKey{std::string("")},
                                           TestKey{std::string("B")},
                                           TestKey{std::string("a")},
                                           TestKey{std::string("ab")},
                                           TestKey{std::string("b")},
                                           TestKey{std::string("\xf0\x9f\x98\x80")},
                                           TestKey{std::string("\xef\xbd\xa1")}};
    EXPECT_EQ(order, expected);
}

// Random inserts, replacements and deletes against std::map, with every
// structural promise checked after each step.
TEST(SkipList, MatchesOrderedMapUnderRandomOperations) {
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        std::mt19937_64 rng(seed);
        List list(TestKeyCompare(), seed * 31 + 5);
        std::map<TestKey, int, TestKeyLess> model;
        // 600 numbers in two kinds of key allow at most 1200 distinct keys, so 6000 steps often
        // meet a present key and exercise replacement and real removal as well as misses.
        const int universe = 600;
        auto randomKey = [&]() -> TestKey {
            const int64_t n = static_cast<int64_t>(rng() % universe);
            if (rng() % 3 == 0) return TestKey{"k" + std::to_string(n)};
            return TestKey{n - 50};
        };
        for (int step = 0; step < 6000; ++step) {
            const int heightBefore = list.height();
            const unsigned op = rng() % 10;
            const TestKey key = randomKey();
            if (op < 6) {
                const int value = static_cast<int>(rng());
                auto old = list.insert(key, value);
                auto it = model.find(key);
                if (it == model.end()) {
                    // insert returns the replaced value, or nothing for a new key, so its result
                    // also shows whether list and model agree on the key being present.
                    ASSERT_FALSE(old.has_value());
                    model.emplace(key, value);
                } else {
                    ASSERT_EQ(old, it->second);
                    ASSERT_EQ(list.height(), heightBefore) << "a replacement changed the height";
                    it->second = value;
                }
                ASSERT_LE(list.height(), heightBefore + 1);
            } else if (op < 9) {
                auto removed = list.erase(key);
                auto it = model.find(key);
                if (it == model.end()) {
                    ASSERT_FALSE(removed.has_value());
                } else {
                    ASSERT_EQ(removed, it->second);
                    model.erase(it);
                }
            } else {
                // A null pointer stands for a missing key, so presence is compared before the
                // value is read.
                const int* found = list.find(key);
                auto it = model.find(key);
                ASSERT_EQ(found != nullptr, it != model.end());
                if (found != nullptr) {
                    ASSERT_EQ(*found, it->second);
                }
            }
            ASSERT_EQ(list.size(), static_cast<int64_t>(model.size()));
            ASSERT_LE(list.height(), List::kMaxHeight);
            // Below 40 keys the structure is checked after every step, because empty and very
            // short lists occur there; with more keys every seventh step is enough to keep the
            // number of checks down.
            if (step % 7 == 0 || model.size() < 40) {
                ASSERT_EQ(list.checkStructure(), "") << "after step " << step;
            }
        }
        ASSERT_EQ(list.checkStructure(), "");
        // Asks for each position in model order, so a wrong width shows up as a wrong node even
        // where a search by key would still succeed. After the loop index equals the size, one
        // past the last node, and nodeAt must return null.
        int64_t index = 0;
        for (const auto& [k, v] : model) {
            const auto* node = list.nodeAt(index++);
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->key, k);
            ASSERT_EQ(node->value, v);
        }
        EXPECT_EQ(list.nodeAt(index), nullptr);
        // Drain it. The height drops by at most one per delete, so empty upper
        // levels may remain; the structure must stay sound all the same.
        while (!model.empty()) {
            auto it = model.begin();
            // The loop condition guarantees a nonempty model, so the modulus is not zero and the
            // iterator stops on a real entry.
            std::advance(it, static_cast<long>(rng() % model.size()));
            ASSERT_TRUE(list.erase(it->first).has_value());
            model.erase(it);
        }
        EXPECT_EQ(list.size(), 0);
        EXPECT_EQ(list.checkStructure(), "");
        // A drained list must accept a key again, even if empty levels are still in place.
        list.insert(TestKey{int64_t{1}}, 1);
        EXPECT_EQ(list.checkStructure(), "");
        EXPECT_NE(list.find(TestKey{int64_t{1}}), nullptr);
    }
}

// Loading a box file appends ascending keys; so do growing history ids,
// which in a box go in below its string keys, each right after the id put
// before it. Both shortcuts must keep the same exact widths as the searched
// path, also when they alternate with inserts in the middle and removals.
TEST(SkipList, AppendsInterleavedWithMiddleInsertsKeepExactWidths) {
    for (const bool belowStringKeys : {false, true}) {
        SCOPED_TRACE(belowStringKeys ? "below string keys" : "at the end");
        List list(TestKeyCompare(), 42);
        std::map<TestKey, int, TestKeyLess> model;
        // In the second run these two strings stay behind every integer, so a growing id is never
        // the last key of the list.
        if (belowStringKeys) {
            for (const char* name : {"next", "order"}) {
                list.insert(TestKey{std::string(name)}, -1);
                model[TestKey{std::string(name)}] = -1;
            }
        }
        std::mt19937_64 rng(42);
        for (int i = 0; i < 5000; ++i) {
            // Four steps in five use the growing id i * 10. Every fifth draws from 0 to i * 10
            // inclusive, for example 0 to 40 at i = 4, and so lands among the earlier ids or on
            // one of them.
            const int64_t id = (i % 5 == 4) ? static_cast<int64_t>(rng() % (i * 10 + 1)) : int64_t{i} * 10;
            const TestKey key{id};
            list.insert(key, i);
            model[key] = i;
            // lower_bound on the empty string finds the first string key or end(), so the entry
            // before it is the largest integer. That entry exists because this same step has just
            // inserted an integer.
            if (i % 11 == 10) {
                // The largest integer key goes (string keys sort after them).
                auto last = std::prev(model.lower_bound(TestKey{std::string()}));
                list.erase(last->first);
                model.erase(last);
            }
            if (i % 97 == 0) {
                ASSERT_EQ(list.checkStructure(), "") << i;
            }
        }
        EXPECT_EQ(list.checkStructure(), "");
        EXPECT_EQ(list.size(), static_cast<int64_t>(model.size()));
    }
}

TEST(SkipList, HeightGrowsOneLevelAtATimeAndShrinksWithItsOnlyTallestNode) {
    List list(TestKeyCompare(), 3);
    int shrinks = 0;
    for (int i = 0; i < 4000; ++i) {
        const int before = list.height();
        list.insert(TestKey{int64_t{i}}, i);
        ASSERT_LE(list.height() - before, 1);
        // The erased id is not put back, and the next one is larger still, so every insert in this
        // test goes at the end.
        if (list.height() > before && before >= 2) {
            // The node that just raised the height is alone on the new top level.
            ASSERT_TRUE(list.erase(TestKey{int64_t{i}}).has_value());
            ASSERT_EQ(list.height(), before);
            ASSERT_EQ(list.checkStructure(), "");
            ++shrinks;
        }
    }
    // Proves that the branch above ran at least once; without it the test could pass with no
    // shrink checked.
    EXPECT_GT(shrinks, 0);
    EXPECT_LE(list.height(), List::kMaxHeight);
}

}  // namespace
}  // namespace pellik
