#pragma once

// The keys a hot key can name, by their USB HID usage code (keyboard page 7:
// 0x70000 | usage id), and the Linux input (evdev) code of the same physical
// key. On X11 a key code is the evdev code plus 8, so this one table serves
// both directions: a stored hot key to the key the server grabs, and a key
// the server reports to the hot key that is stored.

#include <QString>

#include <optional>

namespace quorvane {

inline constexpr qint64 kHidKeyboardPage = 0x70000;
// The X server's key codes are the kernel's input codes shifted by this.
inline constexpr int kX11KeycodeOffset = 8;

// The evdev code of a usage code; none for a usage code no key of the table
// has (another page, a reserved id, a key the kernel does not map).
std::optional<int> evdevCodeOfUsage(qint64 usageCode);
// The usage code of an evdev code; none for a code the table lacks. Where
// two usages share one evdev code (the two backslash keys), the US one.
std::optional<qint64> usageOfEvdevCode(int evdevCode);

// The same through X11 key codes (evdev + 8).
std::optional<int> x11KeycodeOfUsage(qint64 usageCode);
std::optional<qint64> usageOfX11Keycode(int keycode);

// Whether the usage code names a key of the table.
bool isKnownUsage(qint64 usageCode);
// The eight modifier keys (left and right Control, Shift, Alt, Super).
bool isModifierUsage(qint64 usageCode);
// F1 to F24.
bool isFunctionKeyUsage(qint64 usageCode);

// The key's name on a US keyboard ("A", "1", "Enter", "F5", "←"): the label
// used where the current keyboard layout cannot be asked. Empty for an
// unknown usage code.
QString usKeyName(qint64 usageCode);

}  // namespace quorvane
