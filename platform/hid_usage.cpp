/*
 * Translates between USB HID keyboard usage codes, Linux input codes and X11 key codes, and names
 * keys, using one constant table that is searched from the top. The X11 functions only shift the
 * number and pass it to the evdev functions, so both rest on the same entries. From usage to evdev
 * the answer is unique; the other way, table order decides where two usages share a code. The
 * modifier and function key tests compare number ranges and do not look at the table. No state
 * changes here, so calls may come in any order.
 */
#include "platform/hid_usage.h"

#include <array>

namespace quorvane {
namespace {

// One physical key under both of its numbers. The usage is stored without the page, which the
// lookups check on the way in and add on the way out.
struct HidKey {
  quint16 usage;  // the usage id on the keyboard page
  quint16 evdev;  // linux/input-event-codes.h
  const char* usName;
};

// The keyboard page as the kernel's HID driver maps it (usage id → KEY_*).
// Keys the driver leaves unmapped are left out.
constexpr HidKey kKeys[] = {
    {0x04, 30, "A"},
    {0x05, 48, "B"},
    {0x06, 46, "C"},
    {0x07, 32, "D"},
    {0x08, 18, "E"},
    {0x09, 33, "F"},
    {0x0A, 34, "G"},
    {0x0B, 35, "H"},
    {0x0C, 23, "I"},
    {0x0D, 36, "J"},
    {0x0E, 37, "K"},
    {0x0F, 38, "L"},
    {0x10, 50, "M"},
    {0x11, 49, "N"},
    {0x12, 24, "O"},
    {0x13, 25, "P"},
    {0x14, 16, "Q"},
    {0x15, 19, "R"},
    {0x16, 31, "S"},
    {0x17, 20, "T"},
    {0x18, 22, "U"},
    {0x19, 47, "V"},
    {0x1A, 17, "W"},
    {0x1B, 45, "X"},
    {0x1C, 21, "Y"},
    {0x1D, 44, "Z"},
    {0x1E, 2, "1"},
    {0x1F, 3, "2"},
    {0x20, 4, "3"},
    {0x21, 5, "4"},
    {0x22, 6, "5"},
    {0x23, 7, "6"},
    {0x24, 8, "7"},
    {0x25, 9, "8"},
    {0x26, 10, "9"},
    {0x27, 11, "0"},
    {0x28, 28, "Enter"},
    {0x29, 1, "Esc"},
    {0x2A, 14, "Backspace"},
    {0x2B, 15, "Tab"},
    {0x2C, 57, "Space"},
    {0x2D, 12, "-"},
    {0x2E, 13, "="},
    {0x2F, 26, "["},
    {0x30, 27, "]"},
    {0x31, 43, "\\"},
    {0x32, 43, "#"},
    {0x33, 39, ";"},
    {0x34, 40, "'"},
    {0x35, 41, "`"},
    {0x36, 51, ","},
    {0x37, 52, "."},
    {0x38, 53, "/"},
    {0x39, 58, "Caps Lock"},
    {0x3A, 59, "F1"},
    {0x3B, 60, "F2"},
    {0x3C, 61, "F3"},
    {0x3D, 62, "F4"},
    {0x3E, 63, "F5"},
    {0x3F, 64, "F6"},
    {0x40, 65, "F7"},
    {0x41, 66, "F8"},
    {0x42, 67, "F9"},
    {0x43, 68, "F10"},
    {0x44, 87, "F11"},
    {0x45, 88, "F12"},
    {0x46, 99, "Print"},
    {0x47, 70, "Scroll Lock"},
    {0x48, 119, "Pause"},
    {0x49, 110, "Insert"},
    {0x4A, 102, "Home"},
    {0x4B, 104, "Page Up"},
    {0x4C, 111, "Delete"},
    {0x4D, 107, "End"},
    {0x4E, 109, "Page Down"},
    {0x4F, 106, "→"},
    {0x50, 105, "←"},
    {0x51, 108, "↓"},
    {0x52, 103, "↑"},
    {0x53, 69, "Num Lock"},
    {0x54, 98, "Num /"},
    {0x55, 55, "Num *"},
    {0x56, 74, "Num -"},
    {0x57, 78, "Num +"},
    {0x58, 96, "Num Enter"},
    {0x59, 79, "Num 1"},
    {0x5A, 80, "Num 2"},
    {0x5B, 81, "Num 3"},
    {0x5C, 75, "Num 4"},
    {0x5D, 76, "Num 5"},
    {0x5E, 77, "Num 6"},
    {0x5F, 71, "Num 7"},
    {0x60, 72, "Num 8"},
    {0x61, 73, "Num 9"},
    {0x62, 82, "Num 0"},
    {0x63, 83, "Num ."},
    {0x64, 86, "<"},
    {0x65, 127, "Menu"},
    {0x67, 117, "Num ="},
    {0x68, 183, "F13"},
    {0x69, 184, "F14"},
    {0x6A, 185, "F15"},
    {0x6B, 186, "F16"},
    {0x6C, 187, "F17"},
    {0x6D, 188, "F18"},
    {0x6E, 189, "F19"},
    {0x6F, 190, "F20"},
    {0x70, 191, "F21"},
    {0x71, 192, "F22"},
    {0x72, 193, "F23"},
    {0x73, 194, "F24"},
    {0x7F, 113, "Mute"},
    {0x80, 115, "Volume Up"},
    {0x81, 114, "Volume Down"},
    {0x85, 121, "Num ,"},
    {0x87, 89, "Ro"},
    {0x88, 93, "Katakana/Hiragana"},
    {0x89, 124, "Yen"},
    {0x8A, 92, "Henkan"},
    {0x8B, 94, "Muhenkan"},
    {0x90, 122, "Hangul"},
    {0x91, 123, "Hanja"},
    {0xE0, 29, "Ctrl"},
    {0xE1, 42, "Shift"},
    {0xE2, 56, "Alt"},
    {0xE3, 125, "Super"},
    {0xE4, 97, "Right Ctrl"},
    {0xE5, 54, "Right Shift"},
    {0xE6, 100, "Alt Gr"},
    {0xE7, 126, "Right Super"},
};

// The result points into the constant table, so it stays valid for the whole run; null means the
// key is not known.
const HidKey* byUsage(qint64 usageCode) {
  // Everything above the low 16 bits must equal the page. 0x70006 passes and leaves id 0x06, the
  // key C; 0xC00E9 has page bits 0xC0000 and fails, as do a bare 0x06 and negative codes.
  if ((usageCode & ~qint64{0xFFFF}) != kHidKeyboardPage) return nullptr;
  const auto id = static_cast<quint16>(usageCode & 0xFFFF);
  for (const HidKey& key : kKeys) {
    if (key.usage == id) return &key;
  }
  return nullptr;
}

// Evdev code 43 stands under usages 0x31 and 0x32. Moving 0x32 ahead of 0x31 in the table would
// change the hot key that a reported backslash turns into.
const HidKey* byEvdev(int code) {
  // The first entry wins, so the US backslash comes before the ISO one.
  for (const HidKey& key : kKeys) {
    if (key.evdev == code) return &key;
  }
  return nullptr;
}

}  // namespace

std::optional<int> evdevCodeOfUsage(qint64 usageCode) {
  if (const HidKey* key = byUsage(usageCode)) return key->evdev;
  return std::nullopt;
}

std::optional<qint64> usageOfEvdevCode(int evdevCode) {
  // Puts the page back on: evdev code 46 finds usage 0x06 and gives 0x70006.
  if (const HidKey* key = byEvdev(evdevCode)) return kHidKeyboardPage | key->usage;
  return std::nullopt;
}

std::optional<int> x11KeycodeOfUsage(qint64 usageCode) {
  // For C, 0x70006 gives evdev code 46 and so key code 54. An unknown key stays none instead of
  // turning into a bare 8.
  if (auto code = evdevCodeOfUsage(usageCode)) return *code + kX11KeycodeOffset;
  return std::nullopt;
}

// Key code 54 becomes 46 and then 0x70006. Key codes below 8 become negative, which matches no
// entry and gives none.
std::optional<qint64> usageOfX11Keycode(int keycode) { return usageOfEvdevCode(keycode - kX11KeycodeOffset); }

bool isKnownUsage(qint64 usageCode) { return byUsage(usageCode) != nullptr; }

bool isModifierUsage(qint64 usageCode) {
  // Compares whole codes, page included, so the same ids on another page are not taken for
  // modifiers.
  return usageCode >= (kHidKeyboardPage | 0xE0) && usageCode <= (kHidKeyboardPage | 0xE7);
}

bool isFunctionKeyUsage(qint64 usageCode) {
  // Subtracting instead of masking keeps the page in play: a code from a lower page turns negative
  // and one from a higher page is at least 0x10000, both outside the ranges below.
  const qint64 id = usageCode - kHidKeyboardPage;
  // F1 to F12 and F13 to F24 are two separate runs; between them lie Print, the arrows, the keypad
  // and others.
  return (id >= 0x3A && id <= 0x45) || (id >= 0x68 && id <= 0x73);
}

QString usKeyName(qint64 usageCode) {
  // The names are UTF-8 because some, such as the arrows, are not ASCII.
  if (const HidKey* key = byUsage(usageCode)) return QString::fromUtf8(key->usName);
  return {};
}

}  // namespace quorvane
