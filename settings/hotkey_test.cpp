/*
 * Checks parseHotkey against good and bad stored texts, the fallback of each action, and the way
 * back through hotkeyToJson. The table and the round trip compare key and modifiers apart, because
 * the equality of HotKey ignores the order of modifiers, which the stored form must keep.
 */
#include "settings/hotkey.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using M = HotKeyModifier;

struct ParseCase {
  // Printed when a check fails, to tell which row of the table it was.
  const char* name;
  QString text;
  HotKey expected;
};

TEST(ParseHotkey, StoredTextsAndTheirFallbacks) {
  // Meta and shift with C. The rejected rows that name a modifier give only meta, so a row wrongly
  // accepted would differ from this even with the same key, 458758 (0x70006). 589830 is 0x90006,
  // the same low 16 bits under page 9.
  const HotKey fallback = defaultShowHotkeyMain();
  const ParseCase cases[] = {
      {"empty text", "", fallback},
      {"not JSON", "meta+shift+c", fallback},
      {"JSON but not a map", "[458758]", fallback},
      {"no usage code", R"({"modifiers":["meta"]})", fallback},
      {"usage code as text", R"({"usageCode":"458758","modifiers":["meta"]})", fallback},
      {"usage code with a fraction", R"({"usageCode":458758.5,"modifiers":["meta"]})", fallback},
      {"usage code naming no key", R"({"usageCode":12345,"modifiers":["meta"]})", fallback},
      {"usage code of another page", R"({"usageCode":589830,"modifiers":["meta"]})", fallback},
      {"a known key", R"({"usageCode":458777,"modifiers":["meta","alt"]})", {0x70019, {M::Meta, M::Alt}}},
      {"modifiers kept in their order",
       R"({"usageCode":458777,"modifiers":["shift","control"]})",
       {0x70019, {M::Shift, M::Control}}},
      {"no modifiers key", R"({"usageCode":458758})", {0x70006, {}}},
      {"modifiers not a list", R"({"usageCode":458758,"modifiers":"meta"})", {0x70006, {}}},
      {"odd modifier elements skipped",
       R"({"usageCode":458758,"modifiers":["meta","Shift",3,null,"hyper"]})",
       {0x70006, {M::Meta}}},
      {"every modifier name",
       R"({"usageCode":458793,"modifiers":["alt","capsLock","control","fn","meta","shift"]})",
       {0x70029, {M::Alt, M::CapsLock, M::Control, M::Fn, M::Meta, M::Shift}}},
  };
  for (const ParseCase& c : cases) {
    const HotKey parsed = parseHotkey(c.text, fallback);
    EXPECT_EQ(parsed.usageCode, c.expected.usageCode) << c.name;
    EXPECT_EQ(parsed.modifiers, c.expected.modifiers) << c.name;
  }
}

TEST(ParseHotkey, EachActionFallsBackToItsOwnKey) {
  // The same broken text is used throughout, so only the fallback passed in decides the result.
  EXPECT_EQ(parseHotkey("broken", defaultShowHotkeyMain()), HotKey({0x70006, {M::Meta, M::Shift}}));
  EXPECT_EQ(parseHotkey("broken", defaultPastePreviousHotkey()), HotKey({0x70019, {M::Meta, M::Shift}}));
  // Not the default a fresh install stores (meta + alt + V).
  EXPECT_EQ(parseHotkey("broken", fallbackPasteSequentialHotkey()), HotKey({0x70019, {M::Meta, M::Control}}));
}

TEST(ParseHotkey, TheStoredFormReadsBack) {
  for (const HotKey& key :
       {defaultShowHotkeyMain(), defaultPastePreviousHotkey(), defaultPasteSequentialHotkey(), HotKey{0x7003a, {}}}) {
    // The fallback key 0x70004 is none of the keys under test, so a failed parse cannot pass for a
    // good one.
    const HotKey back = parseHotkey(hotkeyToJson(key), HotKey{0x70004, {}});
    EXPECT_EQ(back.usageCode, key.usageCode);
    EXPECT_EQ(back.modifiers, key.modifiers);
  }
  EXPECT_EQ(hotkeyToJson(defaultPasteSequentialHotkey()), R"({"usageCode":458777,"modifiers":["meta","alt"]})");
}

}  // namespace
}  // namespace quorvane
