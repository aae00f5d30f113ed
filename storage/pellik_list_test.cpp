/*
 * Checks how a list of keys finds its box and records, when that lookup happens and what it leaves
 * unchanged. The tests use real box files in a temporary folder and compare error texts through
 * messageOf(). The first ones cover resolving, missing keys and closed boxes, then a list goes
 * through a box and back, and a table of cases runs the list operations.
 */
#include "pellik/pellik_list.h"

#include <gtest/gtest.h>

#include "pellik/pellik.h"
#include "storage/testing/box_testing.h"

namespace pellik {
namespace {

using namespace pellik::testing;

// Returns the error's text so that it can be compared like any value. Only StorageError is caught;
// another exception fails the test.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const StorageError& e) {
        return e.message();
    }
    return "(no error)";
}

class PellikListTest : public ::testing::Test {
protected:
    void SetUp() override { engine_.init(folder_.root()); }

    // Declared before the engine and so destroyed after it: the engine can still close its boxes
    // while the folder object exists.
    TestFolder folder_;
    Pellik engine_;
};

TEST_F(PellikListTest, ListOfAnUnopenedBoxNamesTheBoxAsGiven) {
    PellikList list(engine_, "Contacts", {1, 2});
    EXPECT_EQ(messageOf([&] { list.resolveListBox(); }),
              "To use this list, you have to open the box \"Contacts\" first.");
    // length() needs the records, so it fails in the same way as resolving the box directly.
    EXPECT_EQ(messageOf([&] { list.length(); }), "To use this list, you have to open the box \"Contacts\" first.");

    // Once the box is open the same list resolves, whatever the case.
    auto box = engine_.openBox("contacts");
    box->put(1, "ada");
    EXPECT_EQ(list.resolveListBox(), box);
    // Key 2 was never stored, so only one of the two keys counts. The failed attempts above left
    // nothing cached that would hide the box.
    EXPECT_EQ(list.length(), 1u);
}

TEST_F(PellikListTest, KeysTheBoxNoLongerHoldsAreSkippedInListOrder) {
    auto box = engine_.openBox("people");
    box->putAll({{1, "one"}, {"b", "bee"}, {3, "three"}, {"gone", "x"}});
    box->remove("gone");
    // Of the six keys, "gone" was deleted and 99 and "never" were never put. The other three
    // follow the order of the list, not that of the box.
    PellikList list(engine_, "People", {3, "gone", "b", 99, 1, "never"});
    ASSERT_EQ(list.length(), 3u);
    EXPECT_EQ(list.objects(), (std::vector<Value>{"three", "bee", "one"}));
    // The keys stay what was stored, resolved or not.
    EXPECT_EQ(list.toValue().asObjectRefList().keys.size(), 6u);
}

TEST_F(PellikListTest, BoxAndRecordsAreResolvedOnce) {
    auto box = engine_.openBox("people");
    box->putAll({{1, "one"}, {2, "two"}});
    PellikList list(engine_, "people", {1, 2, 3});
    // This first read fixes the records; key 3 is missing at this point and is left out.
    EXPECT_EQ(list.objects(), (std::vector<Value>{"one", "two"}));

    // An added, a replaced and a removed record: each would show in the list if it looked at the
    // box again.
    box->put(3, "three");
    box->put(1, "uno");
    box->remove(2);
    EXPECT_EQ(list.objects(), (std::vector<Value>{"one", "two"}));

    // Closing and reopening the box changes neither the box nor the records.
    box->close();
    auto reopened = engine_.openBox("people");
    // The list holds on to the closed box object, while the engine hands out a new one for the
    // same name.
    EXPECT_EQ(list.resolveListBox(), box);
    EXPECT_NE(list.resolveListBox(), reopened);
    // Key 2 was removed from the box, yet its record is still served from the list's copy.
    EXPECT_EQ(list.at(1), Value("two"));
}

TEST_F(PellikListTest, BoxClosedBeforeTheRecordsAreReadFails) {
    auto box = engine_.openBox("people");
    box->put(1, "one");
    PellikList list(engine_, "people", {1});
    // Resolving while the box is open makes the list remember it. Without this step the close
    // would lead to the error about opening the box first.
    list.resolveListBox();
    box->close();
    EXPECT_EQ(messageOf([&] { list.objects(); }), "Box has already been closed.");
}

TEST_F(PellikListTest, StoredReferenceListReadsBackAsAList) {
    {
        auto people = engine_.openBox("people");
        people->putAll({{1, "ada"}, {"k", "kay"}});
        auto lists = engine_.openBox("lists");
        // Key 7 has no record, which must not keep it from being stored and read back.
        lists->put("friends", PellikList(engine_, "People", {"k", 1, 7}).toValue());
        // Closing the box makes the next open load the list from the file instead of returning the
        // same box.
        lists->close();
    }
    auto lists = engine_.openBox("lists");
    PellikList list = PellikList::fromValue(engine_, lists->get("friends"));
    EXPECT_EQ(list.boxName(), "People");
    EXPECT_EQ(list.keys(), (std::vector<Key>{"k", 1, 7}));
    EXPECT_EQ(list.objects(), (std::vector<Value>{"kay", "ada"}));

    // The exact text does not matter here, only that a value of another type is refused with a
    // StorageError.
    EXPECT_NE(messageOf([&] { PellikList::fromValue(engine_, Value("not a list")); }), "(no error)");
}

TEST_F(PellikListTest, ListOperationsWorkOnTheResolvedRecords) {
    auto box = engine_.openBox("letters");
    box->putAll({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    // Some cases shorten or extend their list, so each one gets a new list over the same four
    // records.
    auto make = [&] { return PellikList(engine_, "letters", {1, 2, 3, 4}); };

    struct Case {
        const char* what;
        // Each operation returns one Value, with lists wrapped by Value::list(), so that one
        // comparison serves all the cases.
        std::function<Value(PellikList&)> run;
        Value expected;     // when no error
        const char* error;  // expected message, or nullptr
    };
    const std::vector<Case> cases = {
        {"element at", [](PellikList& l) { return l.at(2); }, "c", nullptr},
        {"element past the end", [](PellikList& l) { return l.at(4); }, {}, "Index out of range: index 4, length 4."},
        {"sublist", [](PellikList& l) { return Value::list(l.sublist(1, 3)); }, Value::list({"b", "c"}), nullptr},
        {"sublist to the end", [](PellikList& l) { return Value::list(l.sublist(3)); }, Value::list({"d"}), nullptr},
        {"empty sublist at the end", [](PellikList& l) { return Value::list(l.sublist(4, 4)); }, Value::list({}),
         nullptr},
        {"sublist past the end",
         [](PellikList& l) { return Value::list(l.sublist(2, 5)); },
         {},
         "Range out of bounds: 2..5, length 4."},
        {"sublist backwards",
         [](PellikList& l) { return Value::list(l.sublist(3, 2)); },
         {},
         "Range out of bounds: 3..2, length 4."},
        {"iteration",
         [](PellikList& l) {
             // Copying through begin() and end() shows that iteration visits the records in list
             // order.
             std::vector<Value> seen(l.begin(), l.end());
             return Value::list(seen);
         },
         Value::list({"a", "b", "c", "d"}), nullptr},
        {"shorter",
         [](PellikList& l) {
             l.setLength(2);
             return Value::list(l.objects());
         },
         Value::list({"a", "b"}), nullptr},
        {"longer with nulls",
         [](PellikList& l) {
             // One more than the four records, so a single null is added at the end.
             l.setLength(5);
             return Value::list(l.objects());
         },
         Value::list({"a", "b", "c", "d", nullptr}), nullptr},
        {"remove last",
         [](PellikList& l) {
             // Taken before the length is read, so the result shows both the removed record and
             // the three that remain.
             Value last = l.removeLast();
             return Value::list({last, static_cast<std::int64_t>(l.length())});
         },
         Value::list({"d", 3}), nullptr},
        {"remove last of an emptied list",
         [](PellikList& l) {
             // Emptying the resolved records is enough for the error, although the list still has
             // its four keys.
             l.setLength(0);
             return l.removeLast();
         },
         {},
         "No element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PellikList list = make();
        if (c.error != nullptr) {
            EXPECT_EQ(messageOf([&] { c.run(list); }), c.error);
        } else {
            EXPECT_EQ(c.run(list), c.expected);
        }
    }
}

}  // namespace
}  // namespace pellik
