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

}  // namespace quorvane
