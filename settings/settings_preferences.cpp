/*
 * Maps the typed values of the preferences store to a SettingsState and back. readSettings starts
 * from the defaults and lays the stored values over them, writeSettings stores a whole state, and
 * writeMissingDefaults fills in a few absent keys without touching present ones. A field added to
 * the state needs a line in both readSettings and writeSettings, under the same key and type, or
 * it will not survive a restart through them.
 */
#include "settings/settings_preferences.h"

#include "i18n/app_locale.h"

#include <QLocale>

#include <functional>

namespace quorvane {
namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

QString deviceLanguage() { return QLocale::languageToCode(QLocale::system().language()); }

// Compares the bare language code, as deviceLanguage gives it: "he" is found, while "he_IL" would
// count as left to right.
bool windowOnRightByDefault(const QString& language) {
  static const QStringList rightToLeft = {"ar", "fa", "he", "ur"};
  return !rightToLeft.contains(language);
}

SettingsState readSettings(const PreferencesStore& store, const QString& language) {
  SettingsState s;
  // Has to come before the stored side is read below: that read keeps the field's current value
  // when the key is absent, so the language decides only until a side is stored.
  s.windowOnRight = windowOnRightByDefault(language);

  const QString theme = store.getString(key(prefkey::kThemeMode)).value_or(QString());
  s.themeMode = theme == QLatin1String("light")  ? ThemeMode::Light
                : theme == QLatin1String("dark") ? ThemeMode::Dark
                                                 : ThemeMode::System;
  // Colours are stored as the unsigned ARGB word; anything outside 32 bits is no colour.
  if (const auto colour = store.getInt(key(prefkey::kPrimaryColor)); colour && *colour >= 0 && *colour <= 0xFFFFFFFFLL)
    s.primaryColor = static_cast<quint32>(*colour);
  // Read through the same rule the language layer applies at start-up, so the
  // settings never show "System" while another language is in use: a stored
  // tag that names none of the interface languages means English there too.
  if (const auto language = appLocaleForStoredTag(store.getString(key(prefkey::kLocale))))
    s.locale = languageTag(*language);
  s.historyDepth = store.getInt(key(prefkey::kHistoryDepth)).value_or(s.historyDepth);

  // An absent value leaves the field as it is, so each field's default is whatever it held before
  // the call.
  const auto flag = [&](const char* name, bool& field) { field = store.getBool(key(name)).value_or(field); };
  flag(prefkey::kHistoryEncryption, s.historyEncryption);
  flag(prefkey::kAutostart, s.autostart);
  flag(prefkey::kShowNotifications, s.showNotifications);
  flag(prefkey::kNotificationSound, s.notificationSound);
  flag(prefkey::kPreserveFormatting, s.preserveFormatting);
  flag(prefkey::kIgnoreImages, s.ignoreImages);
  flag(prefkey::kIgnoreFiles, s.ignoreFiles);
  flag(prefkey::kKeepOnTop, s.keepOnTop);
  flag(prefkey::kEdgeTrigger, s.edgeTrigger);
  flag(prefkey::kSlideAnimation, s.slideAnimation);
  flag(prefkey::kWindowSide, s.windowOnRight);

  // The hot keys stay as stored JSON text here and are not checked; parseHotkey decides later what
  // an unreadable one means.
  const auto text = [&](const char* name, QString& field) { field = store.getString(key(name)).value_or(field); };
  text(prefkey::kShowHotkeyMain, s.showHotkeyMain);
  text(prefkey::kPastePreviousHotkey, s.pastePreviousHotkey);
  text(prefkey::kPasteSequentialHotkey, s.pasteSequentialHotkey);
  return s;
}

Result<void> writeSettings(PreferencesStore& store, const SettingsState& s) {
  // Each write is wrapped in a function so that none runs while the list is built; the loop below
  // can then stop at the first failure. Writes done before that are not undone here.
  const std::function<Result<void>()> writes[] = {
      [&] { return store.setString(key(prefkey::kThemeMode), themeModeName(s.themeMode)); },
      [&] {
        // Without a colour the key is removed, because any number in range, 0 included, would be
        // read back as a colour.
        return s.primaryColor ? store.setInt(key(prefkey::kPrimaryColor), *s.primaryColor)
                              : store.remove(key(prefkey::kPrimaryColor));
      },
      [&] {
        return s.locale ? store.setString(key(prefkey::kLocale), *s.locale) : store.remove(key(prefkey::kLocale));
      },
      [&] { return store.setInt(key(prefkey::kHistoryDepth), s.historyDepth); },
      [&] { return store.setBool(key(prefkey::kHistoryEncryption), s.historyEncryption); },
      [&] { return store.setBool(key(prefkey::kAutostart), s.autostart); },
      [&] { return store.setBool(key(prefkey::kShowNotifications), s.showNotifications); },
      [&] { return store.setBool(key(prefkey::kNotificationSound), s.notificationSound); },
      [&] { return store.setBool(key(prefkey::kPreserveFormatting), s.preserveFormatting); },
      [&] { return store.setBool(key(prefkey::kIgnoreImages), s.ignoreImages); },
      [&] { return store.setBool(key(prefkey::kIgnoreFiles), s.ignoreFiles); },
      [&] { return store.setBool(key(prefkey::kKeepOnTop), s.keepOnTop); },
      [&] { return store.setBool(key(prefkey::kEdgeTrigger), s.edgeTrigger); },
      [&] { return store.setBool(key(prefkey::kSlideAnimation), s.slideAnimation); },
      [&] { return store.setBool(key(prefkey::kWindowSide), s.windowOnRight); },
      [&] { return store.setString(key(prefkey::kShowHotkeyMain), s.showHotkeyMain); },
      [&] { return store.setString(key(prefkey::kPastePreviousHotkey), s.pastePreviousHotkey); },
      [&] { return store.setString(key(prefkey::kPasteSequentialHotkey), s.pasteSequentialHotkey); },
  };
  for (const auto& write : writes) {
    if (Result<void> written = write(); !written) return written;
  }
  return {};
}

// Each key is checked on its own, so a call after a failed one skips what was already written and
// goes on with the rest.
Result<void> writeMissingDefaults(PreferencesStore& store) {
  const auto missing = [&](const char* name) { return !store.contains(key(name)); };
  if (missing(prefkey::kVersion)) {
    if (Result<void> written = store.setInt(key(prefkey::kVersion), 1); !written) return written;
  }
  if (missing(prefkey::kHistoryEncryption)) {
    if (Result<void> written = store.setBool(key(prefkey::kHistoryEncryption), true); !written) return written;
  }
  // Paste sequentially gets meta + alt + V here, not the meta + control + V that stands in for an
  // unreadable text.
  const struct {
    const char* name;
    HotKey hotKey;
  } hotKeys[] = {
      {prefkey::kShowHotkeyMain, defaultShowHotkeyMain()},
      {prefkey::kPastePreviousHotkey, defaultPastePreviousHotkey()},
      {prefkey::kPasteSequentialHotkey, defaultPasteSequentialHotkey()},
  };
  for (const auto& h : hotKeys) {
    if (!missing(h.name)) continue;
    if (Result<void> written = store.setString(key(h.name), hotKeyToJson(h.hotKey)); !written) return written;
  }
  return {};
}

}  // namespace quorvane
