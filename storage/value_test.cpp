/*
 * Checks the value type of the storage layer, its map and key types, and the arena that builds
 * values in bulk. The early tests pin equality, hashing, set and map order, wrong-kind access and
 * text forms on single values. The later ones copy, move, overwrite and destroy holders in a
 * chosen order, then compare the survivors with a separately built value. That comparison shows
 * whether shared content stays alive exactly as long as something holds it. The arena test adds a
 * shared chunk to this, and the key test repeats the idea for string keys.
 */
#include "pellik/value.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pellik/storage_error.h"

namespace pellik {
namespace {

TEST(Value, EqualityIsDeepAndKindStrict) {
    struct Case {
        const char* name;
        Value a, b;
        bool equal;
    };
    // NaN differs from itself under the built-in comparison, so its row passes only if values
    // define their own equality for doubles.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"int and double", Value(1), Value(1.0), false},
        {"int list and untyped list", Value::intList({1}), Value::list({1}), false},
        {"int list and int set", Value::intList({1}), Value::intSet({1}), false},
        {"list and set", Value::list({1}), Value::set({1}), false},
        {"lists keep order", Value::list({1, 2}), Value::list({2, 1}), false},
        {"sets ignore order", Value::intSet({1, 2}), Value::intSet({2, 1}), true},
        {"maps ignore order", Value(Map{{"a", 1}, {"b", 2}}), Value(Map{{"b", 2}, {"a", 1}}), true},
        {"maps compare values", Value(Map{{"a", 1}}), Value(Map{{"a", 2}}), false},
        {"NaN equals NaN", Value(nan), Value(nan), true},
        {"0.0 equals -0.0", Value(0.0), Value(-0.0), true},
        {"nested", Value::list({Value(Map{{1, Value::set({"x"})}})}), Value::list({Value(Map{{1, Value::set({"x"})}})}),
         true},
        {"null and empty string", Value(), Value(""), false},
        {"bytes and int list", Value::bytes({1}), Value::intList({1}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Hashes are compared only for equal pairs: equal values must hash alike, whatever their
        // order or zero sign, while unequal ones may collide.
        if (c.equal) {
            EXPECT_EQ(c.a.hash(), c.b.hash());
        }
    }
}

TEST(Value, SetsDropRepeatsKeepingFirstPlace) {
    // The second 3 and the second 1 are dropped where they stand, so 3, 1, 3, 2, 1 becomes 3, 1, 2
    // and is not sorted.
    EXPECT_EQ(Value::intSet({3, 1, 3, 2, 1}).asInts(), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(Value::stringSet({"b", "a", "b"}).asStrings(), (std::vector<std::string>{"b", "a"}));
    // The two zeros are equal, so -0.0 is dropped as a repeat and two elements are left: 0.0 and
    // 1.0.
    EXPECT_EQ(Value::doubleSet({0.0, -0.0, 1.0}).asDoubles().size(), 2u);
    EXPECT_EQ(Value::set({1, 1.0, 1}).asValues().size(), 2u);  // 1 and 1.0 differ
}

TEST(Value, MapKeepsInsertionOrderAndReplacesInPlace) {
    Map m;
    m.set("z", 1);
    m.set("a", 2);
    // Setting a key that is present changes its value but not its place: "z" stays first, now with
    // 3, and the size stays 2.
    m.set("z", 3);
    ASSERT_EQ(m.size(), 2u);
    auto it = m.begin();
    EXPECT_EQ(it->first, Value("z"));
    EXPECT_EQ(it->second, Value(3));
    EXPECT_EQ((++it)->first, Value("a"));
    EXPECT_EQ(m.find("missing"), nullptr);
}

TEST(Value, AccessorsOfTheWrongKindRaise) {
    try {
        Value("text").asInt();
        // Reached only if the accessor returned; the catch below then has nothing to check.
        FAIL() << "no error";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), "Expected a stored int but found a string.");
    }
    // The kind counts even without elements: an empty int list is still no untyped list.
    EXPECT_THROW(Value::intList({}).asValues(), StorageError);
    EXPECT_THROW(Value().asObject(), StorageError);
    // Unlike asInt, asNumber bridges two kinds and widens a stored int to a double.
    EXPECT_EQ(Value(2).asNumber(), 2.0);
}

TEST(Value, TextForms) {
    EXPECT_EQ(Value().toString(), "null");
    // The decimal part is kept, so that a double's text differs from that of the int 1.
    EXPECT_EQ(Value(1.0).toString(), "1.0");
    EXPECT_EQ(Value(0.1).toString(), "0.1");
    EXPECT_EQ(Value::list({1, "a", Value()}).toString(), "[1, a, null]");
    EXPECT_EQ(Value(Map{{"k", true}}).toString(), "{k: true}");
    EXPECT_EQ(Value::intSet({1, 2}).toString(), "{1, 2}");
}

// Copies share what does not fit in the value itself; whatever happens to
// one copy (assigned over, moved from, destroyed), the others keep the
// whole value.
TEST(Value, CopiesKeepTheirValueWhateverHappensToTheOthers) {
    // Each maker builds its value anew on every call, so two results share no content and
    // comparing them is a real test of the bytes.
    const std::vector<std::pair<const char*, std::function<Value()>>> makers = {
        {"string", [] { return Value(std::string(100, 'x')); }},
        {"short string", [] { return Value("k"); }},
        {"bytes",
         [] {
             return Value::bytes({0, 1, 2, 254, 255});
         }},
        {"empty bytes", [] { return Value::bytes({}); }},
        {"int list",
         [] {
             return Value::intList({1, 2, 3});
         }},
        {"double set",
         [] {
             return Value::doubleSet({0.5, 1.5});
         }},
        {"bool list",
         [] {
             return Value::boolList({true, false});
         }},
        {"string set",
         [] {
             return Value::stringSet({"a", "b"});
         }},
        {"nested list",
         [] {
             return Value::list({Value("a"), Value::bytes({7}), Value(Map{{"k", 1}})});
         }},
        {"map",
         [] {
             return Value(Map{{"a", Value::list({1})}});
         }},
        {"references",
         [] {
             return Value(ObjectRefList{"notes", {Key(1), Key("two")}});
         }},
        {"object", [] { return Value::of(std::string("boxed")); }},
    };
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        const Value fresh = make();
        auto original = std::make_unique<Value>(make());
        Value copy = *original;
        // Holds bytes first, so that the assignment below also has to let go of earlier content.
        Value assigned = Value::bytes({9});
        assigned = *original;
        Value self = make();
        // Assigning a value to itself must not release its content before taking it again.
        self = static_cast<const Value&>(self);
        Value moved = std::move(*original);
        // Moving leaves the source null, not merely unspecified.
        EXPECT_TRUE(original->isNull());
        original.reset();
        for (const Value* v : {&copy, &assigned, &self, &moved}) {
            EXPECT_EQ(*v, fresh);
            EXPECT_EQ(v->hash(), fresh.hash());
            EXPECT_EQ(v->toString(), fresh.toString());
        }
        // Overwriting one sharer must not reach the content the others still hold.
        copy = Value(3);
        EXPECT_EQ(assigned, fresh);
    }
}

// A stored object lives as long as the last value holding it, and no longer.
TEST(Value, AnObjectIsFreedWithItsLastValue) {
    // Counts its living instances through the shared counter. The declared copy constructor
    // suppresses an implicit move, so moves are counted as copies too.
    struct Counted {
        int* alive;
        explicit Counted(int* a) : alive(a) { ++*alive; }
        Counted(const Counted& o) : alive(o.alive) { ++*alive; }
        ~Counted() { --*alive; }
        bool operator==(const Counted&) const { return true; }
    };
    int alive = 0;
    {
        Value a = Value::of(Counted(&alive));
        // The temporary passed in has been destroyed by now, so the 1 is the stored object alone.
        EXPECT_EQ(alive, 1);
        Value b = a;
        a = Value();
        // Still 1: b shared the object instead of copying it, and clearing a did not free it.
        EXPECT_EQ(alive, 1);
        ASSERT_NE(b.objectAs<Counted>(), nullptr);
        EXPECT_EQ(b.objectAs<Counted>()->alive, &alive);
        // Asking for another type gives null rather than an error.
        EXPECT_EQ(b.objectAs<std::string>(), nullptr);
    }
    EXPECT_EQ(alive, 0);
}

// Values carved from an arena's shared chunks are values like any other:
// equal to their like, shared by copies, kept after the arena and the other
// values of their chunk are gone (a chunk goes with its last value).
TEST(ValueArena, ValuesOutliveTheArenaAndTheirNeighbours) {
    std::vector<Value> kept;
    {
        // Destroyed after the dropped values, which are declared later; the kept ones live outside
        // this scope and outlast both.
        ValueArena arena;
        std::vector<Value> dropped;
        for (int i = 0; i < 2000; ++i) {
            // Sizes run from 0 to 299 and wrap, so i = 300 gives an empty value; the fill byte
            // wraps at 256.
            const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(i % 300), static_cast<std::uint8_t>(i));
            Value v = i % 2 == 0 ? arena.bytes(bytes) : arena.text(std::string(static_cast<std::size_t>(i % 40), 'a'));
            (i % 7 == 0 ? kept : dropped).push_back(std::move(v));
        }
        // Larger than any carved block: a block of its own.
        kept.push_back(arena.bytes(std::vector<std::uint8_t>(ValueArena::kLargestCarved + 1, 5)));
        kept.push_back(arena.text(""));
    }
    std::size_t at = 0;
    // Repeats the selection above: i = 0, 7, ..., 1995 gives 286 values, so afterwards the index
    // is 286, the oversized block, and the empty text follows it.
    for (int i = 0; i < 2000; i += 7, ++at) {
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(i % 300), static_cast<std::uint8_t>(i));
        const Value expected =
            i % 2 == 0 ? Value::bytes(bytes) : Value(std::string(static_cast<std::size_t>(i % 40), 'a'));
        ASSERT_EQ(kept[at], expected) << i;
        EXPECT_EQ(kept[at].hash(), expected.hash());
    }
    EXPECT_EQ(kept[at], Value::bytes(std::vector<std::uint8_t>(ValueArena::kLargestCarved + 1, 5)));
    EXPECT_EQ(kept[at + 1], Value(""));
    // Released on another thread than the one that carved them.
    std::thread([moved = std::move(kept)]() mutable { moved.clear(); }).join();
}

TEST(Key, CopiesOfAStringKeyKeepTheirText) {
    auto original = std::make_unique<Key>(std::string(40, 'k'));
    Key copy = *original;
    // Starts as an int key, so the assignment also has to change the kind held.
    Key assigned = 7;
    assigned = *original;
    Key moved = std::move(*original);
    original.reset();
    for (const Key* k : {&copy, &assigned, &moved}) {
        ASSERT_TRUE(k->isString());
        EXPECT_EQ(k->asString(), std::string(40, 'k'));
        EXPECT_EQ(*k, Key(std::string(40, 'k')));
        EXPECT_EQ(k->hash(), Key(std::string(40, 'k')).hash());
    }
    EXPECT_NE(copy, Key("other"));
    // An int key and a string key differ even when their text would be the same.
    EXPECT_NE(Key(1), Key("1"));
    EXPECT_EQ(Key(1), Key(std::int64_t{1}));
    // A key of the wrong kind raises the standard variant error, not the StorageError that values
    // raise.
    EXPECT_THROW(copy.asInt(), std::bad_variant_access);
    EXPECT_THROW(Key(1).asString(), std::bad_variant_access);
}

}  // namespace
}  // namespace pellik
