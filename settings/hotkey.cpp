/*
 * Turns hot keys into the JSON text kept in the preferences and back. parseHotkey undoes
 * hotKeyToJson, and both rely on hotKeyModifierName, so a modifier's spelling is defined in one
 * place. Text that cannot be used yields the caller's fallback and no error, so the caller picks
 * the fallback that suits the action.
 */
#include "settings/hotkey.h"

#include "platform/hid_usage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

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
  // Reached only by a value outside the enumeration; it gives a null string.
  return {};
}

bool operator==(const HotKey& a, const HotKey& b) {
  if (a.usageCode != b.usageCode) return false;
  const auto contains = [](const QList<HotKeyModifier>& list, HotKeyModifier m) { return list.contains(m); };
  // Checked both ways, since one way alone would make {Meta} equal {Meta, Shift}. Order and
  // repeats do not matter here: {Shift, Meta} equals {Meta, Shift}.
  return std::all_of(a.modifiers.begin(), a.modifiers.end(), [&](auto m) { return contains(b.modifiers, m); }) &&
         std::all_of(b.modifiers.begin(), b.modifiers.end(), [&](auto m) { return contains(a.modifiers, m); });
}

QString hotKeyToJson(const HotKey& hotKey) {
  // Written by hand: QJsonObject would sort "modifiers" before "usageCode".
  // The modifier names are plain ASCII words, so nothing needs escaping.
  QStringList names;
  for (HotKeyModifier m : hotKey.modifiers) names.append(QLatin1Char('"') + hotKeyModifierName(m) + QLatin1Char('"'));
  // No modifiers leave an empty list: 0x70006 alone gives {"usageCode":458758,"modifiers":[]}.
  return QStringLiteral("{\"usageCode\":%1,\"modifiers\":[%2]}")
      .arg(hotKey.usageCode)
      .arg(names.join(QLatin1Char(',')));
}

HotKey defaultShowHotkeyMain() { return {0x70006, {HotKeyModifier::Meta, HotKeyModifier::Shift}}; }
HotKey defaultPastePreviousHotkey() { return {0x70019, {HotKeyModifier::Meta, HotKeyModifier::Shift}}; }
HotKey defaultPasteSequentialHotkey() { return {0x70019, {HotKeyModifier::Meta, HotKeyModifier::Alt}}; }

HotKey fallbackPasteSequentialHotkey() { return {0x70019, {HotKeyModifier::Meta, HotKeyModifier::Control}}; }

HotKey parseHotkey(const QString& text, const HotKey& fallback) {
  if (text.isEmpty()) return fallback;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  // A valid array such as [458758] parses without error, so the object check is needed too.
  if (error.error != QJsonParseError::NoError || !document.isObject()) return fallback;
  const QJsonObject object = document.object();
  const QJsonValue code = object.value(QStringLiteral("usageCode"));
  // An integer: the parser gives a real number only for a value with a
  // fractional part (it reads 458758.0 as the integer it equals).
  const QVariant number = code.toVariant();
  // Text, a fraction and a missing code all fail here, as none of them converts to LongLong.
  if (number.typeId() != QMetaType::LongLong) return fallback;
  const qint64 usageCode = number.toLongLong();
  if (!isKnownUsage(usageCode)) return fallback;

  HotKey hotKey{usageCode, {}};
  const QJsonValue modifiers = object.value(QStringLiteral("modifiers"));
  if (modifiers.isArray()) {
    // A modifier added to the enumeration must be listed here too, or its stored name is dropped
    // on reading.
    static const HotKeyModifier all[] = {HotKeyModifier::Alt, HotKeyModifier::CapsLock, HotKeyModifier::Control,
                                         HotKeyModifier::Fn,  HotKeyModifier::Meta,     HotKeyModifier::Shift};
    for (const QJsonValue& element : modifiers.toArray()) {
      if (!element.isString()) continue;
      for (HotKeyModifier m : all) {
        if (element.toString() == hotKeyModifierName(m)) {
          // A repeat keeps its first place: ["meta","alt","meta"] gives Meta, Alt.
          if (!hotKey.modifiers.contains(m)) hotKey.modifiers.append(m);
          break;
        }
      }
    }
  }
  return hotKey;
}

}  // namespace quorvane
