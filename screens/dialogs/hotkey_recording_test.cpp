// The recorder's reading of X11 key presses: the key code maps to the USB
// usage code (key code − 8 = input code → usage), the modifiers come from the
// event state, and combinations that would fire while typing are refused.

#include "screens/dialogs/hotkey_recording.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using M = HotKeyModifier;
constexpr unsigned kShift = kX11ShiftMask, kCtrl = kX11ControlMask, kAlt = kX11Mod1Mask, kSuper = kX11Mod4Mask;

// Runs a table of presses through recordX11KeyPress. The rows cover plain combinations, lock keys
// that must be left out, keys refused for want of a modifier, function keys that may stand alone,
// and a key that has no usage code.
TEST(HotkeyRecording, KeyPresses) {
  const struct {
    const char* what;
    int keycode;
    unsigned state;
    // Holds the usage page in the upper bits and the key in the lower ones: 0x7000E is page 7, the
    // keyboard page, and key 0x0E.
    qint64 usage;
    QList<M> modifiers;
    RecordRefusal refusal;
  } cases[] = {
      {"Super+Shift+K", 45, kSuper | kShift, 0x7000E, {M::Meta, M::Shift}, RecordRefusal::None},
      {"Super+Shift+C", 54, kSuper | kShift, 0x70006, {M::Meta, M::Shift}, RecordRefusal::None},
      {"Ctrl+Alt+V", 55, kCtrl | kAlt, 0x70019, {M::Alt, M::Control}, RecordRefusal::None},
      {"Ctrl+1", 10, kCtrl, 0x7001E, {M::Control}, RecordRefusal::None},
      {"Alt+Space", 65, kAlt, 0x7002C, {M::Alt}, RecordRefusal::None},
      {"Super+Left", 113, kSuper, 0x70050, {M::Meta}, RecordRefusal::None},
      {"Caps and Num Lock are not part of it",
       45,
       kCtrl | kX11LockMask | kX11Mod2Mask,
       0x7000E,
       {M::Control},
       RecordRefusal::None},
      {"a bare letter", 45, 0, 0x7000E, {}, RecordRefusal::NeedsModifier},
      {"Shift and a letter", 45, kShift, 0x7000E, {M::Shift}, RecordRefusal::NeedsModifier},
      {"a bare Enter", 36, 0, 0x70028, {}, RecordRefusal::NeedsModifier},
      {"Num Lock alone counts as bare", 45, kX11Mod2Mask, 0x7000E, {}, RecordRefusal::NeedsModifier},
      {"a bare F5", 71, 0, 0x7003E, {}, RecordRefusal::None},
      {"Shift+F12", 96, kShift, 0x70045, {M::Shift}, RecordRefusal::None},
      {"a bare F13", 191, 0, 0x70068, {}, RecordRefusal::None},
      {"a key without a usage code", 8 + 240, kCtrl, 0, {M::Control}, RecordRefusal::UnknownKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto press = recordX11KeyPress(c.keycode, c.state);
    // An assertion and not an expectation, because the lines below dereference the optional. A
    // failure here ends the test, so later rows do not run.
    ASSERT_TRUE(press.has_value());
    // For key code 8 + 240 = 248 the function returns before it sets a usage code, so this row
    // also relies on a new HotKey starting at 0.
    EXPECT_EQ(press->hotKey.usageCode, c.usage);
    // The lists are compared in order, which is why Ctrl+Alt+V expects {Alt, Control}.
    EXPECT_EQ(press->hotKey.modifiers, c.modifiers);
    EXPECT_EQ(press->refusal, c.refusal);
    EXPECT_EQ(press->accepted(), c.refusal == RecordRefusal::None);
  }
}

// Control is set in the state for each key, to show that a modifier held before does not turn the
// press of a modifier key into a combination.
TEST(HotkeyRecording, AModifierKeyOnlyStartsACombination) {
  for (int keycode : {37, 50, 64, 133, 105, 62, 108, 134}) {  // Ctrl, Shift, Alt, Super, left and right
    EXPECT_EQ(recordX11KeyPress(keycode, kCtrl), std::nullopt) << keycode;
  }
}

TEST(HotkeyRecording, ACombinationOfAnotherActionIsACollision) {
  // The slots follow the enumeration: ShowMain, PastePrevious, PasteSequential. The last two share
  // a key and differ in one modifier, so a match on the key alone would not be enough to tell them
  // apart.
  const std::array<HotKey, 3> current{
      HotKey{0x70006, {M::Meta, M::Shift}},
      HotKey{0x70019, {M::Meta, M::Shift}},
      HotKey{0x70019, {M::Meta, M::Alt}},
  };
  EXPECT_EQ(conflictingAction({0x70019, {M::Shift, M::Meta}}, HotkeyAction::ShowMain, current),
            HotkeyAction::PastePrevious)
      << "the order of the modifiers does not matter";
  EXPECT_EQ(conflictingAction({0x70006, {M::Meta, M::Shift}}, HotkeyAction::PasteSequential, current),
            HotkeyAction::ShowMain);
  EXPECT_EQ(conflictingAction({0x70006, {M::Meta, M::Shift}}, HotkeyAction::ShowMain, current), std::nullopt)
      << "its own combination is no collision";
  // Two near misses of ShowMain's combination: this one drops Shift, the next changes only the
  // key. Both parts have to match for a collision.
  EXPECT_EQ(conflictingAction({0x70006, {M::Meta}}, HotkeyAction::PastePrevious, current), std::nullopt);
  EXPECT_EQ(conflictingAction({0x7000E, {M::Meta, M::Shift}}, HotkeyAction::PastePrevious, current), std::nullopt);
}

}  // namespace
}  // namespace quorvane
