#pragma once

#include <QList>
#include <QString>

namespace quorvane {

enum class HotKeyModifier { Alt, CapsLock, Control, Fn, Meta, Shift };

// The stored name of a modifier: "alt", "capsLock", "control", "fn", "meta", "shift".
QString hotKeyModifierName(HotKeyModifier modifier);

// A system-wide hot key: a physical key by its USB HID usage code (page 7 in
// the upper 16 bits, e.g. 0x70006 for C) and its modifiers. Two hot keys are
// equal when they have the same key and the same set of modifiers.
struct HotKey {
  qint64 usageCode = 0;
  QList<HotKeyModifier> modifiers;

  friend bool operator==(const HotKey& a, const HotKey& b);
};

// The stored form: compact JSON, modifiers in their order, e.g.
// {"usageCode":458777,"modifiers":["meta","alt"]}.
QString hotKeyToJson(const HotKey& hotKey);

// The hot keys a fresh install stores.
HotKey defaultShowHotkeyMain();         // meta + shift + C
HotKey defaultPastePreviousHotkey();    // meta + shift + V
HotKey defaultPasteSequentialHotkey();  // meta + alt + V

// What a stored text that cannot be read gives for paste sequentially:
// meta + control + V (the other two fall back to their defaults above).
HotKey fallbackPasteSequentialHotkey();

// The hot key of a stored text. An empty text gives `fallback`; so does a
// text that is not a JSON object or whose "usageCode" is not an integer
// naming a known key. "modifiers", when a list, contributes each element
// that is exactly one of the six modifier names, in its order; other
// elements are skipped, and a missing or non-list "modifiers" means none.
HotKey parseHotkey(const QString& text, const HotKey& fallback);

// The stored form under the name the hot-key registration uses.
inline QString hotkeyToJson(const HotKey& hotKey) { return hotKeyToJson(hotKey); }

}  // namespace quorvane
