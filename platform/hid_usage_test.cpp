// The hot-key table: a stored usage code must reach the key the server
// grabs, and a key the server reports must come back as the same usage code.

#include "platform/hid_usage.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the key table with written-out examples, a sweep over the ids 0x00 to 0xFF of the
// keyboard page, codes that must map to nothing, and the edges of the two range tests. The
// examples are needed beside the sweep: a wrong but unique evdev code would still come back as the
// same usage and pass a round trip.
struct KeyCase {
  qint64 usage;
  int evdev;
  const char* name;
};

TEST(HidUsage, MapsUsageCodesToInputCodesBothWays) {
  // Each key here must survive the way back, so 0x70032 cannot be added: its evdev code 43 returns
  // 0x70031.
  const KeyCase cases[] = {
      {0x70004, 30, "A"},     {0x70006, 46, "C"},       {0x7000E, 37, "K"},     {0x70019, 47, "V"},
      {0x7001E, 2, "1"},      {0x70027, 11, "0"},       {0x70028, 28, "Enter"}, {0x7002C, 57, "Space"},
      {0x7003A, 59, "F1"},    {0x70045, 88, "F12"},     {0x70068, 183, "F13"},  {0x70073, 194, "F24"},
      {0x70050, 105, "←"},    {0x7004C, 111, "Delete"}, {0x70035, 41, "`"},     {0x700E3, 125, "Super"},
      {0x700E1, 42, "Shift"}, {0x70062, 82, "Num 0"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(evdevCodeOfUsage(c.usage), c.evdev);
    EXPECT_EQ(usageOfEvdevCode(c.evdev), c.usage);
    // The 8 is written out rather than taken from the constant, so a changed offset makes the test
    // fail.
    EXPECT_EQ(x11KeycodeOfUsage(c.usage), c.evdev + 8);
    EXPECT_EQ(usageOfX11Keycode(c.evdev + 8), c.usage);
    EXPECT_EQ(usKeyName(c.usage), QString::fromUtf8(c.name));
    EXPECT_TRUE(isKnownUsage(c.usage));
  }
}

TEST(HidUsage, EveryKeyComesBackAsItselfExceptTheSecondBackslash) {
  for (qint64 usage = 0x70000; usage <= 0x700FF; ++usage) {
    auto evdev = evdevCodeOfUsage(usage);
    // Ids without a table entry are skipped; the sweep judges only the keys that exist.
    if (!evdev) continue;
    if (usage == 0x70032) {
      EXPECT_EQ(usageOfEvdevCode(*evdev), 0x70031) << "the ISO key reads as the US backslash";
      continue;
    }
    // This also fails when a new entry reuses the evdev code of an earlier one.
    EXPECT_EQ(usageOfEvdevCode(*evdev), usage) << std::hex << usage;
  }
}

TEST(HidUsage, UnknownCodesMapToNothing) {
  // 0x70003 lies just below A, 0x70066 is a gap inside the table and 0x700E8 follows the last
  // modifier. 0x80004 carries the id of A on another page, so only the page check can turn it
  // away.
  for (qint64 usage : {qint64{0}, qint64{0x70000}, qint64{0x70003}, qint64{0x70066}, qint64{0x700E8}, qint64{0xC00E9},
                       qint64{0x80004}, qint64{-1}}) {
    EXPECT_FALSE(isKnownUsage(usage)) << std::hex << usage;
    EXPECT_EQ(evdevCodeOfUsage(usage), std::nullopt);
    EXPECT_EQ(usKeyName(usage), QString());
  }
  for (int evdev : {0, 84, 240, 1000, -8}) EXPECT_EQ(usageOfEvdevCode(evdev), std::nullopt) << evdev;
  // Key code 0 becomes evdev code -8 after the shift.
  EXPECT_EQ(usageOfX11Keycode(0), std::nullopt);
}

TEST(HidUsage, TellsModifiersAndFunctionKeys) {
  for (qint64 usage = 0x700E0; usage <= 0x700E7; ++usage) EXPECT_TRUE(isModifierUsage(usage));
  EXPECT_FALSE(isModifierUsage(0x70006));
  EXPECT_FALSE(isModifierUsage(0x700E8));
  EXPECT_TRUE(isFunctionKeyUsage(0x7003A));
  EXPECT_TRUE(isFunctionKeyUsage(0x70045));
  EXPECT_TRUE(isFunctionKeyUsage(0x7006A));
  // Print comes directly after F12, and Caps Lock, checked next, directly before F1.
  EXPECT_FALSE(isFunctionKeyUsage(0x70046));
  EXPECT_FALSE(isFunctionKeyUsage(0x70039));
  EXPECT_FALSE(isFunctionKeyUsage(0x70006));
}

}  // namespace
}  // namespace quorvane
