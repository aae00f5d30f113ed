#include "channel/standard_codec.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace quorvane {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

struct WireCase {
  const char* name;
  ChannelValue value;
  QByteArray bytes;
};

// The bytes are fixed: the other side of the channel decodes them with its
// own implementation of the same encoding.
TEST(StandardMessageCodecTest, EncodesTheStandardBytes) {
  const WireCase cases[] = {
      {"null", ChannelValue(), hex("00")},
      {"true", ChannelValue(true), hex("01")},
      {"false", ChannelValue(false), hex("02")},
      {"small int as 32 bits", ChannelValue(1), hex("0301000000")},
      {"negative int", ChannelValue(-2), hex("03feffffff")},
      {"large int as 64 bits", ChannelValue(qint64{1} << 32), hex("040000000001000000")},
      {"double aligned to 8", ChannelValue(1.5), hex("0600000000000000000000000000f83f")},
      {"text", ChannelValue("hi"), hex("07026869")},
      {"utf-8 text", ChannelValue(QString::fromUtf8("\xc3\xa9")), hex("0702c3a9")},
      {"bytes", ChannelValue(QByteArray("\x01\x02", 2)), hex("08020102")},
      {"int32 list aligned to 4", ChannelValue::int32List({1}), hex("0901000001000000")},
      {"int64 list aligned to 8", ChannelValue::int64List({1}), hex("0a010000000000000100000000000000")},
      {"float64 list", ChannelValue::float64List({1.5}), hex("0b01000000000000000000000000f83f")},
      {"float32 list", ChannelValue::float32List({1.5f}), hex("0e0100000000c03f")},
      {"list", ChannelValue(ChannelList{1, "a"}), hex("0c020301000000070161")},
      {"double inside a list aligns from the message start", ChannelValue(ChannelList{1.5}),
       hex("0c01060000000000000000000000f83f")},
      {"map", ChannelValue(ChannelMap{{"a", true}}), hex("0d0107016101")},
  };
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StandardMessageCodec::encode(c.value).toHex(), c.bytes.toHex());
    const auto decoded = StandardMessageCodec::decode(c.bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    EXPECT_EQ(*decoded.value, c.value);
  }
}

TEST(StandardMessageCodecTest, SizesSwitchWidthAt254And65536) {
  struct SizeCase {
    qsizetype length;
    QByteArray prefix;
  } cases[] = {
      {253, hex("07fd")},
      {254, hex("07fefe00")},
      {65535, hex("07feffff")},
      {65536, hex("07ff00000100")},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.length);
    const ChannelValue text(QString(c.length, QLatin1Char('x')));
    const QByteArray bytes = StandardMessageCodec::encode(text);
    EXPECT_EQ(bytes.left(c.prefix.size()).toHex(), c.prefix.toHex());
    EXPECT_EQ(bytes.size(), c.prefix.size() + c.length);
    EXPECT_EQ(*StandardMessageCodec::decode(bytes).value, text);
  }
}

TEST(StandardMessageCodecTest, RoundTripsNestedValues) {
  const ChannelValue value(ChannelMap{
      {"imagePath", "/tmp/a b.png"},
      {"numbers", ChannelValue::int64List({-1, qint64{1} << 40})},
      {7, ChannelList{ChannelValue(), false, 2.25, ChannelMap{{1.5, "x"}}}},
      {"raw", ChannelValue(QByteArray(300, '\xff'))},
  });
  const auto decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
  ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
  EXPECT_EQ(*decoded.value, value);
}

TEST(StandardMessageCodecTest, RefusesMalformedBytes) {
  QByteArray deep;
  for (int i = 0; i < 100000; ++i) deep += hex("0c01");
  deep += hex("00");
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"unknown type", hex("63")},
      {"obsolete large integer", hex("050131")},
      {"truncated int", hex("030100")},
      {"truncated double padding", hex("0600")},
      {"text longer than the bytes", hex("0705616263")},
      {"32-bit size far beyond the bytes", hex("07ffffffffff61")},
      {"list count beyond the bytes", hex("0cff00000010")},
      {"map count beyond the bytes", hex("0dffffffff7f00")},
      {"int64 list count beyond the bytes", hex("0aff0000002000")},
      {"map with a key and no value", hex("0d01070161")},
      {"extra bytes after a value", hex("0000")},
      {"nesting beyond the limit", deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = StandardMessageCodec::decode(c.bytes);
    EXPECT_FALSE(decoded.ok());
    EXPECT_FALSE(decoded.error.isEmpty());
  }
}

TEST(StandardMessageCodecTest, AMapOfManyKeysDecodesAndKeepsTheLastValueOfARepeatedKey) {
  // Keys 0..199999, then key 7 once more: built in linear time, one entry each.
  QByteArray bytes = hex("0dff") + QByteArray(4, '\0');
  const quint32 count = 200001;
  qToLittleEndian(count, bytes.data() + 2);
  for (qint32 k = 0; k < 200000; ++k) {
    char raw[4];
    qToLittleEndian(k, raw);
    bytes += hex("03") + QByteArray(raw, 4) + hex("01");
  }
  bytes += hex("030700000002");
  const auto decoded = StandardMessageCodec::decode(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
  const ChannelMap* map = decoded.value->toMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->size(), 200000);
  EXPECT_EQ(map->value(7), ChannelValue(false));
  EXPECT_EQ(map->value(199999), ChannelValue(true));
}

TEST(StandardMessageCodecTest, EveryPrefixAndRandomBytesDecodeWithoutHarm) {
  const QByteArray full = StandardMethodCodec::encodeMethodCall(
      {"startEdgeMonitor", ChannelMap{{"onRight", true},
                                      {"threshold", 1},
                                      {"dwellMs", 200},
                                      {"ratio", 0.5},
                                      {"list", ChannelValue::float64List({1, 2})}}});
  for (qsizetype n = 0; n < full.size(); ++n) {
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(full.left(n)).ok()) << n;
    // A cut call is no reply envelope either: never a success.
    EXPECT_FALSE(StandardMethodCodec::decodeResult(full.left(n)).isSuccess()) << n;
  }
  // Whatever decodes stands for what it says: encoded again, it decodes to
  // the same value, call or reply.
  std::mt19937 random(6);
  int decodedValues = 0;
  for (int round = 0; round < 20000; ++round) {
    QByteArray bytes(random() % 24, Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(random() % 16);  // mostly valid type bytes
    SCOPED_TRACE(bytes.toHex().toStdString());
    const auto value = StandardMessageCodec::decode(bytes);
    if (value.ok()) {
      ++decodedValues;
      const auto again = StandardMessageCodec::decode(StandardMessageCodec::encode(*value.value));
      ASSERT_TRUE(again.ok()) << again.error.toStdString();
      EXPECT_EQ(*again.value, *value.value);
    } else {
      EXPECT_FALSE(value.error.isEmpty());
    }
    const auto call = StandardMethodCodec::decodeMethodCall(bytes);
    if (call.ok()) {
      const auto again = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(*call.value));
      ASSERT_TRUE(again.ok()) << again.error.toStdString();
      EXPECT_EQ(*again.value, *call.value);
    }
    const MethodResult result = StandardMethodCodec::decodeResult(bytes);
    if (!(result.isError() && result.errorCode() == kMalformedReplyError)) {
      EXPECT_EQ(StandardMethodCodec::decodeResult(StandardMethodCodec::encodeResult(result)), result);
    }
  }
  EXPECT_GT(decodedValues, 100) << "the bytes exercise the decoder, not only its refusals";
}

TEST(StandardMethodCodecTest, MethodCallIsNameThenArgument) {
  const QByteArray bytes = StandardMethodCodec::encodeMethodCall({"getFrontAppName", {}});
  EXPECT_EQ(bytes, hex("070f") + "getFrontAppName" + hex("00"));
  const auto call = StandardMethodCodec::decodeMethodCall(bytes);
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(call.value->method, "getFrontAppName");
  EXPECT_TRUE(call.value->arguments.isNull());

  const struct {
    const char* name;
    QByteArray bytes;
  } malformed[] = {
      {"name is not a text", hex("030100000000")},
      {"no argument", hex("0701") + "x"},
      {"bytes after the argument", hex("0701") + "x" + hex("0000")},
  };
  for (const auto& c : malformed) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(c.bytes).ok());
  }
}

TEST(StandardMethodCodecTest, EnvelopesRoundTripAndMalformedRepliesAreErrors) {
  const struct {
    const char* name;
    MethodResult result;
    QByteArray bytes;
  } cases[] = {
      {"success true", MethodResult::success(true), hex("0001")},
      {"success null", MethodResult::success(), hex("0000")},
      {"error", MethodResult::error("E", std::nullopt), hex("010701450000")},
      {"error with message and details", MethodResult::error("E", "m", 1), hex("0107014507016d0301000000")},
      {"not implemented", MethodResult::notImplemented(), QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StandardMethodCodec::encodeResult(c.result).toHex(), c.bytes.toHex());
    EXPECT_EQ(StandardMethodCodec::decodeResult(c.bytes), c.result);
  }
  // An error envelope may carry a stack trace after the details.
  EXPECT_EQ(StandardMethodCodec::decodeResult(hex("0107014500000701") + "s"), MethodResult::error("E"));

  for (const QByteArray& bad : {hex("02"), hex("00"), hex("0001ff"), hex("0103010000000000"),
                                hex("010701450000030100000000"), hex("0107014503010000000000")}) {
    SCOPED_TRACE(bad.toHex().toStdString());
    const MethodResult r = StandardMethodCodec::decodeResult(bad);
    EXPECT_TRUE(r.isError());
    EXPECT_EQ(r.errorCode(), kMalformedReplyError);
  }
}

}  // namespace
}  // namespace quorvane
