#include "settings/hotkey.h"

#include <QStringList>

#include <algorithm>

namespace quorvane {

QString hotKeyModifierName(HotKeyModifier modifier) {
  switch (modifier) {
    case HotKeyModifier::Alt: return QStringLiteral("alt");
    case HotKeyModifier::CapsLock: return QStringLiteral("capsLock");
    case HotKeyModifier::Control: return QStringLiteral("control");
    case HotKeyModifier::Fn: return QStringLiteral("fn");
    case HotKeyModifier::Meta: return QStringLiteral("meta");
    case HotKeyModifier::Shift: return QStringLiteral("shift");
  }
  return {};
}

bool operator==(const HotKey& a, const HotKey& b) {
  if (a.usageCode != b.usageCode) return false;
  const auto contains = [](const QList<HotKeyModifier>& list, HotKeyModifier m) { return list.contains(m); };
  return std::all_of(a.modifiers.begin(), a.modifiers.end(), [&](auto m) { return contains(b.modifiers, m); }) &&
         std::all_of(b.modifiers.begin(), b.modifiers.end(), [&](auto m) { return contains(a.modifiers, m); });
}

QString hotKeyToJson(const HotKey& hotKey) {
  // Written by hand: QJsonObject would sort "modifiers" before "usageCode".
  // The modifier names are plain ASCII words, so nothing needs escaping.
  QStringList names;
  for (HotKeyModifier m : hotKey.modifiers) names.append(QLatin1Char('"') + hotKeyModifierName(m) + QLatin1Char('"'));
  return QStringLiteral("{\"usageCode\":%1,\"modifiers\":[%2]}").arg(hotKey.usageCode).arg(names.join(QLatin1Char(',')));
}

HotKey defaultShowHotkeyMain() { return {0x70006, {HotKeyModifier::Meta, HotKeyModifier::Shift}}; }
HotKey defaultPastePreviousHotkey() { return {0x70019, {HotKeyModifier::Meta, HotKeyModifier::Shift}}; }
HotKey defaultPasteSequentialHotkey() { return {0x70019, {HotKeyModifier::Meta, HotKeyModifier::Alt}}; }

}  // namespace quorvane
