#include "pellik/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pellik/storage_error.h"

namespace pellik {
namespace {

TEST(Value, EqualityIsDeepAndKindStrict) {
    struct Case {
        const char* name;
        Value a, b;
        bool equal;
    };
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
        if (c.equal) {
            EXPECT_EQ(c.a.hash(), c.b.hash());
        }
    }
}

TEST(Value, SetsDropRepeatsKeepingFirstPlace) {
    EXPECT_EQ(Value::intSet({3, 1, 3, 2, 1}).asInts(), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(Value::stringSet({"b", "a", "b"}).asStrings(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Value::doubleSet({0.0, -0.0, 1.0}).asDoubles().size(), 2u);
    EXPECT_EQ(Value::set({1, 1.0, 1}).asValues().size(), 2u);  // 1 and 1.0 differ
}

TEST(Value, MapKeepsInsertionOrderAndReplacesInPlace) {
    Map m;
    m.set("z", 1);
    m.set("a", 2);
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
        FAIL() << "no error";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), "Expected a stored int but found a string.");
    }
    EXPECT_THROW(Value::intList({}).asValues(), StorageError);
    EXPECT_THROW(Value().asObject(), StorageError);
    EXPECT_EQ(Value(2).asNumber(), 2.0);
}

TEST(Value, TextForms) {
    EXPECT_EQ(Value().toString(), "null");
    EXPECT_EQ(Value(1.0).toString(), "1.0");
    EXPECT_EQ(Value(0.1).toString(), "0.1");
    EXPECT_EQ(Value::list({1, "a", Value()}).toString(), "[1, a, null]");
    EXPECT_EQ(Value(Map{{"k", true}}).toString(), "{k: true}");
    EXPECT_EQ(Value::intSet({1, 2}).toString(), "{1, 2}");
}

}  // namespace
}  // namespace pellik
