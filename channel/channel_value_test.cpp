#include "channel/channel_value.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// What each strict read gives for one value: the kind that was put in reads
// back, every other kind reads as none.
struct StrictCase {
  const char* name;
  ChannelValue value;
  bool isBool, isInt, isDouble, isText;
};

TEST(ChannelValueTest, ReadsAreTypeStrict) {
  const StrictCase cases[] = {
      {"int 1", ChannelValue(1), false, true, false, false},
      {"double 1.0", ChannelValue(1.0), false, false, true, false},
      {"int 0", ChannelValue(0), false, true, false, false},
      {"false", ChannelValue(false), true, false, false, false},
      {"text \"1\"", ChannelValue("1"), false, false, false, true},
      {"text \"true\"", ChannelValue("true"), false, false, false, true},
      {"null", ChannelValue(), false, false, false, false},
      {"bytes", ChannelValue(QByteArray("\x01", 1)), false, false, false, false},
  };
  for (const StrictCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.toBool().has_value(), c.isBool);
    EXPECT_EQ(c.value.toInt().has_value(), c.isInt);
    EXPECT_EQ(c.value.toDouble().has_value(), c.isDouble);
    EXPECT_EQ(c.value.toText().has_value(), c.isText);
  }
  EXPECT_EQ(ChannelValue(qint64{1} << 62).toInt(), qint64{1} << 62);
  EXPECT_EQ(ChannelValue(false).toBool(), false);
}

TEST(ChannelValueTest, EqualityIsDeepAndKindSensitive) {
  EXPECT_NE(ChannelValue(1), ChannelValue(1.0));
  EXPECT_NE(ChannelValue(0), ChannelValue(false));
  EXPECT_NE(ChannelValue(), ChannelValue(ChannelList{}));
  EXPECT_NE(ChannelValue::int32List({1, 2}), ChannelValue::int64List({1, 2}));
  EXPECT_EQ(ChannelValue(ChannelList{1, "a", ChannelList{2.5}}), ChannelValue(ChannelList{1, "a", ChannelList{2.5}}));
  EXPECT_NE(ChannelValue(ChannelList{1, 2}), ChannelValue(ChannelList{2, 1}));
  // Maps compare by content, not by insertion order.
  EXPECT_EQ(ChannelValue(ChannelMap{{"a", 1}, {"b", 2}}), ChannelValue(ChannelMap{{"b", 2}, {"a", 1}}));
  EXPECT_NE(ChannelValue(ChannelMap{{"a", 1}}), ChannelValue(ChannelMap{{"a", 1.0}}));
}

TEST(ChannelValueTest, MapKeysOfAnyKindAndAbsentVersusNull) {
  ChannelMap map{{"enable", true}, {1, "one"}, {1.0, "one point zero"}, {"gone", ChannelValue()}};
  map.insert(1, "uno");  // an equal key replaces, it never adds a second entry
  EXPECT_EQ(map.size(), 4);
  EXPECT_EQ(map.value(1), ChannelValue("uno"));
  EXPECT_EQ(map.value(1.0), ChannelValue("one point zero"));
  EXPECT_TRUE(map.contains("gone"));
  EXPECT_TRUE(map.value("gone").isNull());
  EXPECT_FALSE(map.contains("missing"));
  EXPECT_TRUE(map.value("missing").isNull());
  EXPECT_EQ(map.entries().first().first, ChannelValue("enable"));
}

TEST(ChannelValueTest, ContainersReadBackOnlyAsThemselves) {
  const ChannelValue list(ChannelList{1, 2});
  ASSERT_NE(list.toList(), nullptr);
  EXPECT_EQ(list.toMap(), nullptr);
  EXPECT_EQ(list.toList()->size(), 2);
  const ChannelValue map(ChannelMap{{"k", "v"}});
  EXPECT_EQ(map.toList(), nullptr);
  ASSERT_NE(map.toMap(), nullptr);
  EXPECT_EQ(ChannelValue::float32List({1.5f}).toFloat32List(), QList<float>{1.5f});
  EXPECT_FALSE(ChannelValue::float32List({1.5f}).toFloat64List());
}

}  // namespace
}  // namespace quorvane
