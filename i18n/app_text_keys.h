/*
 * Holds the keys as lists that take macros, so one entry serves several expansions. app_texts.h
 * expands a group's list into accessor declarations and app_texts.cpp expands it into their
 * definitions, so both always cover the same entries. QV_ALL_TEXT_KEYS chains the lists, and
 * AppTexts::textKeys() and pluralKeys() are collected from it. An entry added to an existing list
 * needs no other C++ change, but a new group also needs a class, a definition block, an accessor
 * on its owner and a line in QV_ALL_TEXT_KEYS.
 */
#pragma once

// Every key of the text tables, once, by group. Each list takes three
// macros: TEXT(accessor, key) for a constant text, PARAM(accessor, key,
// parameter) for a text with one "{parameter}" in it, PLURAL(accessor, key)
// for a text chosen by a count. The accessor is the key's last part, except
// where that is a C++ keyword (trailing underscore).

#define QV_ROOT_KEYS(TEXT, PARAM, PLURAL) TEXT(appName, "appName")

// The last argument of PARAM does two jobs. For openLinkFailed the name url becomes the argument
// name in the declaration and, turned into a string, the placeholder "{url}" looked for in the
// text. It must be a valid C++ identifier and be spelled as in the language files.
#define QV_COMMON_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(ok, "common.ok")                     \
  TEXT(cancel, "common.cancel")             \
  TEXT(menu, "common.menu")                 \
  PARAM(openLinkFailed, "common.openLinkFailed", url)

// A list takes all three macros even when it uses only TEXT, because QV_DEFINE_GROUP and
// QV_ALL_TEXT_KEYS pass the same three to each list. Keys must be plain string literals, since the
// definitions wrap them in QStringLiteral.
#define QV_TRAY_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(showApp, "tray.showApp")           \
  TEXT(quit, "tray.quit")

// The accessor may carry the name of its group: about().about() reads "about.about". For version,
// a text "Version {version}" read with the value "2.1" gives "Version 2.1".
#define QV_ABOUT_KEYS(TEXT, PARAM, PLURAL)   \
  TEXT(about, "about.about")                 \
  PARAM(version, "about.version", version)   \
  TEXT(tagline, "about.tagline")             \
  TEXT(aboutText, "about.aboutText")         \
  TEXT(availability, "about.availability")   \
  TEXT(licences, "about.licences")           \
  TEXT(termsOfUse, "about.termsOfUse")       \
  TEXT(privacyPolicy, "about.privacyPolicy") \
  TEXT(licenceTextMissing, "about.licenceTextMissing")

// The only list with PLURAL entries, so pluralKeys() holds just these six, from "timeAgo.minutes"
// to "timeAgo.years". In a language file each is an object of plural categories, such as "one" and
// "other", not a string. The entry now takes no count and is listed in textKeys().
#define QV_TIME_AGO_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(now, "timeAgo.now")                    \
  PLURAL(minutes, "timeAgo.minutes")          \
  PLURAL(hours, "timeAgo.hours")              \
  PLURAL(days, "timeAgo.days")                \
  PLURAL(weeks, "timeAgo.weeks")              \
  PLURAL(months, "timeAgo.months")            \
  PLURAL(years, "timeAgo.years")

// The order of entries shows only in textKeys(). Accessors look their text up by key, so entries
// can be moved without changing what any of them returns.
#define QV_TIPS_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(tipsLabel, "tips.tipsLabel")       \
  TEXT(welcome, "tips.welcome")           \
  TEXT(tipCopy, "tips.tipCopy")           \
  TEXT(tipSearch, "tips.tipSearch")       \
  TEXT(tipDrop, "tips.tipDrop")           \
  TEXT(languageName, "tips.languageName")

// Only the key string reaches the lookup, so delete_ still reads "history.delete" and the files
// never contain the underscore. The entries file and files are two separate constant texts; no
// count chooses between them.
#define QV_HISTORY_KEYS(TEXT, PARAM, PLURAL)               \
  TEXT(favorites, "history.favorites")                     \
  TEXT(keepOnTop, "history.keepOnTop")                     \
  TEXT(filters, "history.filters")                         \
  TEXT(clear, "history.clear")                             \
  TEXT(delete_, "history.delete")                          \
  TEXT(copy, "history.copy")                               \
  TEXT(share, "history.share")                             \
  TEXT(addToFavorites, "history.addToFavorites")           \
  TEXT(removeFromFavorites, "history.removeFromFavorites") \
  TEXT(dropToCopy, "history.dropToCopy")                   \
  TEXT(noItems, "history.noItems")                         \
  TEXT(noMatchingItems, "history.noMatchingItems")         \
  TEXT(clearFilters, "history.clearFilters")               \
  TEXT(search, "history.search")                           \
  TEXT(filterByType, "history.filterByType")               \
  TEXT(type, "history.type")                               \
  TEXT(allTypes, "history.allTypes")                       \
  TEXT(text, "history.text")                               \
  TEXT(image, "history.image")                             \
  TEXT(files, "history.files")                             \
  TEXT(filterByApp, "history.filterByApp")                 \
  TEXT(app, "history.app")                                 \
  TEXT(allApps, "history.allApps")                         \
  TEXT(unknown, "history.unknown")                         \
  TEXT(file, "history.file")                               \
  TEXT(empty, "history.empty")

// Expanded inside the hand-written SettingsTexts class, which also has methods named sections,
// colorChoice, side, themeMode and encryption. An entry with one of those accessor names would
// declare the same method twice. The JSON has the same limit, as one name cannot hold both a text
// and a sub-group.
#define QV_SETTINGS_KEYS(TEXT, PARAM, PLURAL)                           \
  TEXT(title, "settings.title")                                         \
  TEXT(language, "settings.language")                                   \
  TEXT(system, "settings.system")                                       \
  TEXT(primaryColor, "settings.primaryColor")                           \
  TEXT(position, "settings.position")                                   \
  TEXT(theme, "settings.theme")                                         \
  TEXT(animateSlide, "settings.animateSlide")                           \
  TEXT(showOnMouseToEdge, "settings.showOnMouseToEdge")                 \
  TEXT(showNotifications, "settings.showNotifications")                 \
  TEXT(notificationSound, "settings.notificationSound")                 \
  TEXT(keepPlainTextOnly, "settings.keepPlainTextOnly")                 \
  TEXT(ignoreImages, "settings.ignoreImages")                           \
  TEXT(ignoreFiles, "settings.ignoreFiles")                             \
  TEXT(maxHistoryItems, "settings.maxHistoryItems")                     \
  TEXT(encryptHistory, "settings.encryptHistory")                       \
  TEXT(encryptionChangeWarning, "settings.encryptionChangeWarning")     \
  TEXT(clearAndDisableEncryption, "settings.clearAndDisableEncryption") \
  TEXT(clearAndEnableEncryption, "settings.clearAndEnableEncryption")   \
  TEXT(learnMoreEncryption, "settings.learnMoreEncryption")             \
  TEXT(autostart, "settings.autostart")                                 \
  TEXT(homepage, "settings.homepage")                                   \
  TEXT(sendFeedback, "settings.sendFeedback")

// A key with three parts mirrors two nested objects in the language file: "settings", then
// "sections" inside it. The path in code is the same, as in settings().sections().window().
#define QV_SETTINGS_SECTIONS_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(appearance, "settings.sections.appearance")     \
  TEXT(window, "settings.sections.window")             \
  TEXT(clipboard, "settings.sections.clipboard")       \
  TEXT(hotkeys, "settings.sections.hotkeys")           \
  TEXT(security, "settings.sections.security")         \
  TEXT(general, "settings.sections.general")

// The entry default_ needs its underscore because default is a keyword, while its key stays
// "settings.colorChoice.default".
#define QV_SETTINGS_COLOR_CHOICE_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(dynamic, "settings.colorChoice.dynamic")            \
  TEXT(default_, "settings.colorChoice.default")           \
  TEXT(custom, "settings.colorChoice.custom")

// Each entry spells out its whole key, and nothing derives the "settings.side" part from the list
// or class name. Renaming the group in the language files means changing every literal here.
#define QV_SETTINGS_SIDE_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(left, "settings.side.left")                 \
  TEXT(right, "settings.side.right")

// The system entry is separate from the one in QV_SETTINGS_KEYS: "settings.themeMode.system" and
// "settings.system" are two lookups and may be worded differently in a language.
#define QV_SETTINGS_THEME_MODE_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(light, "settings.themeMode.light")                \
  TEXT(system, "settings.themeMode.system")              \
  TEXT(dark, "settings.themeMode.dark")

// These keys are part of QV_ALL_TEXT_KEYS, so textKeys() reports them like the others. Removing
// them changes what code that walks the keys sees.
#define QV_SETTINGS_ENCRYPTION_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(on, "settings.encryption.on")                     \
  TEXT(off, "settings.encryption.off")

// If a translation misspells the placeholder of alreadyUsed, the value is added at the end
// instead. "Used by {name}" with the value "Paste" reads "Used by {name}Paste".
#define QV_HOTKEYS_KEYS(TEXT, PARAM, PLURAL)           \
  TEXT(showMain, "hotkeys.showMain")                   \
  TEXT(pastePrevious, "hotkeys.pastePrevious")         \
  TEXT(pasteSequentially, "hotkeys.pasteSequentially") \
  TEXT(pressKeySequence, "hotkeys.pressKeySequence")   \
  TEXT(notSelected, "hotkeys.notSelected")             \
  TEXT(needsModifier, "hotkeys.needsModifier")         \
  PARAM(alreadyUsed, "hotkeys.alreadyUsed", action)

// Accessor names need to be unique only within one list, because each group is a class of its own.
// That is why title, message, notNow and openSettings can appear here and in the next list.
#define QV_ACCESSIBILITY_PERMISSION_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(title, "accessibilityPermission.title")                \
  TEXT(message, "accessibilityPermission.message")            \
  TEXT(notNow, "accessibilityPermission.notNow")              \
  TEXT(openSettings, "accessibilityPermission.openSettings")

// Same accessors as the accessibility list but different keys, so a change to one dialog's texts
// leaves the other's alone.
#define QV_NOTIFICATIONS_PERMISSION_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(title, "notificationsPermission.title")                \
  TEXT(message, "notificationsPermission.message")            \
  TEXT(notNow, "notificationsPermission.notNow")              \
  TEXT(openSettings, "notificationsPermission.openSettings")

// No lookup crosses groups. A missing "clearHistory.favorites" falls back to its own English text,
// not to "history.favorites", although the two may read alike.
#define QV_CLEAR_HISTORY_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(title, "clearHistory.title")                \
  TEXT(clipboard, "clearHistory.clipboard")        \
  TEXT(history, "clearHistory.history")            \
  TEXT(favorites, "clearHistory.favorites")        \
  TEXT(warning, "clearHistory.warning")

// A list on a single line has no trailing backslash. With a second entry, every line except the
// last needs one, or the macro ends early.
#define QV_PRIMARY_COLOR_DIALOG_KEYS(TEXT, PARAM, PLURAL) TEXT(title, "primaryColorDialog.title")

// A key found in neither the language nor English is shown as itself, here
// "languageDialog.editTranslation", so a gap is visible on screen.
#define QV_LANGUAGE_DIALOG_KEYS(TEXT, PARAM, PLURAL) TEXT(editTranslation, "languageDialog.editTranslation")

// Accessors of a group work even if its list is left out of QV_ALL_TEXT_KEYS, but its keys would
// then be absent from textKeys().
#define QV_EMPTY_LIST_KEYS(TEXT, PARAM, PLURAL) \
  TEXT(noHistory, "emptyList.noHistory")        \
  TEXT(noFavorites, "emptyList.noFavorites")

// All lists, for code that walks every key.
#define QV_ALL_TEXT_KEYS(TEXT, PARAM, PLURAL)           \
  QV_ROOT_KEYS(TEXT, PARAM, PLURAL)                     \
  QV_COMMON_KEYS(TEXT, PARAM, PLURAL)                   \
  QV_TRAY_KEYS(TEXT, PARAM, PLURAL)                     \
  QV_ABOUT_KEYS(TEXT, PARAM, PLURAL)                    \
  QV_TIME_AGO_KEYS(TEXT, PARAM, PLURAL)                 \
  QV_TIPS_KEYS(TEXT, PARAM, PLURAL)                     \
  QV_HISTORY_KEYS(TEXT, PARAM, PLURAL)                  \
  QV_SETTINGS_KEYS(TEXT, PARAM, PLURAL)                 \
  QV_SETTINGS_SECTIONS_KEYS(TEXT, PARAM, PLURAL)        \
  QV_SETTINGS_COLOR_CHOICE_KEYS(TEXT, PARAM, PLURAL)    \
  QV_SETTINGS_SIDE_KEYS(TEXT, PARAM, PLURAL)            \
  QV_SETTINGS_THEME_MODE_KEYS(TEXT, PARAM, PLURAL)      \
  QV_SETTINGS_ENCRYPTION_KEYS(TEXT, PARAM, PLURAL)      \
  QV_HOTKEYS_KEYS(TEXT, PARAM, PLURAL)                  \
  QV_ACCESSIBILITY_PERMISSION_KEYS(TEXT, PARAM, PLURAL) \
  QV_NOTIFICATIONS_PERMISSION_KEYS(TEXT, PARAM, PLURAL) \
  QV_CLEAR_HISTORY_KEYS(TEXT, PARAM, PLURAL)            \
  QV_PRIMARY_COLOR_DIALOG_KEYS(TEXT, PARAM, PLURAL)     \
  QV_LANGUAGE_DIALOG_KEYS(TEXT, PARAM, PLURAL)          \
  QV_EMPTY_LIST_KEYS(TEXT, PARAM, PLURAL)
