#pragma once

// What the hot-key recorder makes of one key press on X11, and whether a
// recorded combination is already taken by another action.

#include "settings/hotkey.h"

#include <array>
#include <optional>

namespace quorvane {

// The three actions a hot key can start, in the order the settings show them.
enum class HotkeyAction { ShowMain, PastePrevious, PasteSequential };

// X11 modifier state bits (the core protocol's masks).
inline constexpr unsigned kX11ShiftMask = 1u << 0;
inline constexpr unsigned kX11LockMask = 1u << 1;
inline constexpr unsigned kX11ControlMask = 1u << 2;
inline constexpr unsigned kX11Mod1Mask = 1u << 3;  // Alt
inline constexpr unsigned kX11Mod2Mask = 1u << 4;  // Num Lock
inline constexpr unsigned kX11Mod4Mask = 1u << 6;  // Super

// The hot-key modifiers an X11 state holds, in the order the stored form
// lists them (meta, shift, alt, control). Caps Lock, Num Lock and the
// level-shift modifiers are not part of a hot key.
QList<HotKeyModifier> modifiersOfX11State(unsigned state);

enum class RecordRefusal {
  None,
  // A key with no modifier, or with Shift alone, would fire while typing.
  // Function keys may stand alone.
  NeedsModifier,
  // The key has no USB usage code a hot key can name.
  UnknownKey,
};

struct RecordedPress {
  HotKey hotKey;  // what was pressed (usage code 0 for an unknown key)
  RecordRefusal refusal = RecordRefusal::None;
  bool accepted() const { return refusal == RecordRefusal::None; }
};

// One key press as the X server reports it: its key code and the modifier
// state before the press. None for a press of a modifier key itself, which
// only starts a combination.
std::optional<RecordedPress> recordX11KeyPress(int keycode, unsigned state);

// The other action that already uses `hotKey`, if any; `current` holds the
// three actions' hot keys in HotkeyAction order.
std::optional<HotkeyAction> conflictingAction(const HotKey& hotKey, HotkeyAction self,
                                              const std::array<HotKey, 3>& current);

}  // namespace quorvane
