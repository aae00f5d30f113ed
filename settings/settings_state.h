#pragma once

#include "settings/hotkey.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace quorvane {

enum class ThemeMode { System, Light, Dark };

// "system", "light", "dark".
QString themeModeName(ThemeMode mode);

// All user settings of one moment, read once from the preferences and
// replaced whole when a setting changes. The three hot keys are kept in their
// stored form (hotkey.h): the hot-key reader turns them into keys.
struct SettingsState {
  ThemeMode themeMode = ThemeMode::System;
  std::optional<quint32> primaryColor;  // 0xAARRGGBB; none = the system accent colour
  std::optional<QString> locale;        // an interface language tag; none = follow the system
  qint64 historyDepth = 200;
  bool historyEncryption = true;
  bool autostart = false;
  bool showNotifications = true;
  bool notificationSound = false;
  bool preserveFormatting = false;
  bool ignoreImages = false;
  bool ignoreFiles = false;
  bool keepOnTop = false;
  bool edgeTrigger = true;
  bool slideAnimation = true;
  bool windowOnRight = true;
  QString showHotkeyMain = hotKeyToJson(defaultShowHotkeyMain());
  QString pastePreviousHotkey = hotKeyToJson(defaultPastePreviousHotkey());
  QString pasteSequentialHotkey = hotKeyToJson(defaultPasteSequentialHotkey());

  // The fields to change in copyWith; an unset member keeps its value. For
  // the two fields that may be none, an engaged empty optional sets none:
  // copyWith({.primaryColor = std::optional<quint32>{}}).
  struct Changes {
    std::optional<ThemeMode> themeMode = {};
    std::optional<std::optional<quint32>> primaryColor = {};
    std::optional<std::optional<QString>> locale = {};
    std::optional<qint64> historyDepth = {};
    std::optional<bool> historyEncryption = {};
    std::optional<bool> autostart = {};
    std::optional<bool> showNotifications = {};
    std::optional<bool> notificationSound = {};
    std::optional<bool> preserveFormatting = {};
    std::optional<bool> ignoreImages = {};
    std::optional<bool> ignoreFiles = {};
    std::optional<bool> keepOnTop = {};
    std::optional<bool> edgeTrigger = {};
    std::optional<bool> slideAnimation = {};
    std::optional<bool> windowOnRight = {};
    std::optional<QString> showHotkeyMain = {};
    std::optional<QString> pastePreviousHotkey = {};
    std::optional<QString> pasteSequentialHotkey = {};
  };
  SettingsState copyWith(const Changes& changes) const;

  // Map form keyed by the field names ("themeMode", "primaryColor", ...);
  // none is an invalid QVariant.
  QVariantMap toMap() const;
  // "SettingsState(themeMode: system, primaryColor: null, ...)".
  QString toString() const;

  friend bool operator==(const SettingsState&, const SettingsState&) = default;
};

}  // namespace quorvane
