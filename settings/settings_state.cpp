/*
 * Derives new values and readable forms from a SettingsState without changing it; nothing here
 * reads or writes the preferences. Copying, the map and the text each list the fields by hand, so
 * a new field needs a line in all three, while the comparison in the header picks it up by itself.
 * A line forgotten here still compiles.
 */
#include "settings/settings_state.h"

#include <QStringList>

namespace quorvane {

// The switch has no default, so compilers can warn when a new mode is not handled. The last return
// serves a value outside the enumerators, such as a cast integer, which reads as "system".
QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::System: return QStringLiteral("system");
    case ThemeMode::Light: return QStringLiteral("light");
    case ThemeMode::Dark: return QStringLiteral("dark");
  }
  return QStringLiteral("system");
}

// Starts from a full copy and overwrites only the members that are set, so the object it is called
// on stays as it was.
SettingsState SettingsState::copyWith(const Changes& c) const {
  SettingsState s = *this;
  if (c.themeMode) s.themeMode = *c.themeMode;
  // The test looks at the outer optional and the assignment copies the inner one. An unset member
  // keeps the colour, while a set member holding an empty optional clears it; the locale works the
  // same way.
  if (c.primaryColor) s.primaryColor = *c.primaryColor;
  if (c.locale) s.locale = *c.locale;
  if (c.historyDepth) s.historyDepth = *c.historyDepth;
  // Tests whether a value was given, not the value itself, so a given false is applied too.
  if (c.historyEncryption) s.historyEncryption = *c.historyEncryption;
  if (c.autostart) s.autostart = *c.autostart;
  if (c.showNotifications) s.showNotifications = *c.showNotifications;
  if (c.notificationSound) s.notificationSound = *c.notificationSound;
  if (c.preserveFormatting) s.preserveFormatting = *c.preserveFormatting;
  if (c.ignoreImages) s.ignoreImages = *c.ignoreImages;
  if (c.ignoreFiles) s.ignoreFiles = *c.ignoreFiles;
  if (c.keepOnTop) s.keepOnTop = *c.keepOnTop;
  if (c.edgeTrigger) s.edgeTrigger = *c.edgeTrigger;
  if (c.slideAnimation) s.slideAnimation = *c.slideAnimation;
  if (c.windowOnRight) s.windowOnRight = *c.windowOnRight;
  if (c.showHotkeyMain) s.showHotkeyMain = *c.showHotkeyMain;
  if (c.pastePreviousHotkey) s.pastePreviousHotkey = *c.pastePreviousHotkey;
  if (c.pasteSequentialHotkey) s.pasteSequentialHotkey = *c.pasteSequentialHotkey;
  return s;
}

QVariantMap SettingsState::toMap() const {
  // A colour or locale of none keeps its key, with an invalid value, so the map has the same keys
  // for every state. The colour goes in as a qint64, where 0xFF607D8B stays the positive
  // 4284513675. QVariantMap sorts by key, so the order of these lines does not show.
  return {
      {QStringLiteral("themeMode"), themeModeName(themeMode)},
      {QStringLiteral("primaryColor"), primaryColor ? QVariant(static_cast<qint64>(*primaryColor)) : QVariant()},
      {QStringLiteral("locale"), locale ? QVariant(*locale) : QVariant()},
      {QStringLiteral("historyDepth"), historyDepth},
      {QStringLiteral("historyEncryption"), historyEncryption},
      {QStringLiteral("autostart"), autostart},
      {QStringLiteral("showNotifications"), showNotifications},
      {QStringLiteral("notificationSound"), notificationSound},
      {QStringLiteral("preserveFormatting"), preserveFormatting},
      {QStringLiteral("ignoreImages"), ignoreImages},
      {QStringLiteral("ignoreFiles"), ignoreFiles},
      {QStringLiteral("keepOnTop"), keepOnTop},
      {QStringLiteral("edgeTrigger"), edgeTrigger},
      {QStringLiteral("slideAnimation"), slideAnimation},
      {QStringLiteral("windowOnRight"), windowOnRight},
      {QStringLiteral("showHotkeyMain"), showHotkeyMain},
      {QStringLiteral("pastePreviousHotkey"), pastePreviousHotkey},
      {QStringLiteral("pasteSequentialHotkey"), pasteSequentialHotkey},
  };
}

QString SettingsState::toString() const {
  const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
  // Here the order of the lines is the order in the text. The colour is padded to eight digits, so
  // 0x0080ABCD keeps its leading zeros, and only the digits are made upper case because "0x" is
  // put in front afterwards.
  const QStringList fields = {
      QStringLiteral("themeMode: ") + themeModeName(themeMode),
      QStringLiteral("primaryColor: ") +
          (primaryColor
               ? QStringLiteral("0x") + QString::number(*primaryColor, 16).toUpper().rightJustified(8, QLatin1Char('0'))
               : QStringLiteral("null")),
      QStringLiteral("locale: ") + locale.value_or(QStringLiteral("null")),
      QStringLiteral("historyDepth: ") + QString::number(historyDepth),
      QStringLiteral("historyEncryption: ") + flag(historyEncryption),
      QStringLiteral("autostart: ") + flag(autostart),
      QStringLiteral("showNotifications: ") + flag(showNotifications),
      QStringLiteral("notificationSound: ") + flag(notificationSound),
      QStringLiteral("preserveFormatting: ") + flag(preserveFormatting),
      QStringLiteral("ignoreImages: ") + flag(ignoreImages),
      QStringLiteral("ignoreFiles: ") + flag(ignoreFiles),
      QStringLiteral("keepOnTop: ") + flag(keepOnTop),
      QStringLiteral("edgeTrigger: ") + flag(edgeTrigger),
      QStringLiteral("slideAnimation: ") + flag(slideAnimation),
      QStringLiteral("windowOnRight: ") + flag(windowOnRight),
      QStringLiteral("showHotkeyMain: ") + showHotkeyMain,
      QStringLiteral("pastePreviousHotkey: ") + pastePreviousHotkey,
      QStringLiteral("pasteSequentialHotkey: ") + pasteSequentialHotkey,
  };
  // The separator goes only between fields, so none follows the last one.
  return QStringLiteral("SettingsState(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace quorvane
