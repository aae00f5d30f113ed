#pragma once

#include "platform/preferences_store.h"
#include "settings/settings_state.h"

#include <QString>
#include <QStringList>

namespace quorvane {

// Preference keys. Each holds one typed value (see readSettings for the types).
namespace prefkey {
inline constexpr auto kThemeMode = "theme_mode";
inline constexpr auto kPrimaryColor = "primary_color";
inline constexpr auto kLocale = "locale";
inline constexpr auto kHistoryDepth = "history_depth";
inline constexpr auto kHistoryEncryption = "history_encryption";
inline constexpr auto kAutostart = "autostart";
inline constexpr auto kShowNotifications = "show_notifications";
inline constexpr auto kNotificationSound = "notification_sound";
inline constexpr auto kPreserveFormatting = "preserve_formatting";
inline constexpr auto kIgnoreImages = "ignore_images";
inline constexpr auto kIgnoreFiles = "ignore_files";
inline constexpr auto kKeepOnTop = "keep_on_top";
inline constexpr auto kEdgeTrigger = "edge_trigger";
inline constexpr auto kSlideAnimation = "slide_animation";
inline constexpr auto kWindowSide = "window_side";
inline constexpr auto kShowHotkeyMain = "show_hotkey_main";
inline constexpr auto kPastePreviousHotkey = "paste_previous_hotkey";
inline constexpr auto kPasteSequentialHotkey = "paste_sequential_hotkey";
inline constexpr auto kWindowWidth = "window_width";  // real number; absent means 400
inline constexpr auto kVersion = "version";           // integer 1, written once
}  // namespace prefkey

// The device's primary language code ("he" for he_IL), from the system locale.
QString deviceLanguage();

// Languages written right to left put the panel at the left edge by default.
bool windowOnRightByDefault(const QString& deviceLanguage);

// Builds the settings from the preferences. A key that is absent or holds a
// value of another type gives the field's default; so do an unknown theme
// mode (system) and a tag that names no interface language (none).
SettingsState readSettings(const PreferencesStore& store, const QString& deviceLanguage);

// Writes every field in its stored type; primaryColor and locale of none
// remove their keys. Stops at the first failed write, with its error.
Result<void> writeSettings(PreferencesStore& store, const SettingsState& state);

// Writes "version" 1, "history_encryption" true and the three default hot
// keys where the key is absent; a present value, of whatever type, is kept.
Result<void> writeMissingDefaults(PreferencesStore& store);

}  // namespace quorvane
