#pragma once

#include "i18n/app_locale.h"
#include "i18n/app_text_keys.h"
#include "i18n/language_part.h"
#include "i18n/plural.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvane {

class AppTexts;

#define QV_DECLARE_TEXT(name, key) QString name() const;
#define QV_DECLARE_PARAM(name, key, param) QString name(const QString& param) const;
#define QV_DECLARE_PLURAL(name, key) QString name(int count) const;

// One group of a table: a read-only accessor per key. A group only lives
// inside its table and reads its texts from it.
#define QV_TEXT_GROUP(Class, KEYS)                             \
  class Class {                                                \
   public:                                                     \
    explicit Class(const AppTexts& root) : root_(root) {}      \
    Class(const Class&) = delete;                              \
    Class& operator=(const Class&) = delete;                   \
    KEYS(QV_DECLARE_TEXT, QV_DECLARE_PARAM, QV_DECLARE_PLURAL) \
                                                               \
   private:                                                    \
    const AppTexts& root_;                                     \
  };

QV_TEXT_GROUP(CommonTexts, QV_COMMON_KEYS)
QV_TEXT_GROUP(TrayTexts, QV_TRAY_KEYS)
QV_TEXT_GROUP(AboutTexts, QV_ABOUT_KEYS)
QV_TEXT_GROUP(TimeAgoTexts, QV_TIME_AGO_KEYS)
QV_TEXT_GROUP(TipsTexts, QV_TIPS_KEYS)
QV_TEXT_GROUP(HistoryTexts, QV_HISTORY_KEYS)
QV_TEXT_GROUP(SettingsSectionsTexts, QV_SETTINGS_SECTIONS_KEYS)
QV_TEXT_GROUP(SettingsColorChoiceTexts, QV_SETTINGS_COLOR_CHOICE_KEYS)
QV_TEXT_GROUP(SettingsSideTexts, QV_SETTINGS_SIDE_KEYS)
QV_TEXT_GROUP(SettingsThemeModeTexts, QV_SETTINGS_THEME_MODE_KEYS)
QV_TEXT_GROUP(SettingsEncryptionTexts, QV_SETTINGS_ENCRYPTION_KEYS)
QV_TEXT_GROUP(HotkeysTexts, QV_HOTKEYS_KEYS)
QV_TEXT_GROUP(AccessibilityPermissionTexts, QV_ACCESSIBILITY_PERMISSION_KEYS)
QV_TEXT_GROUP(NotificationsPermissionTexts, QV_NOTIFICATIONS_PERMISSION_KEYS)
QV_TEXT_GROUP(ClearHistoryTexts, QV_CLEAR_HISTORY_KEYS)
QV_TEXT_GROUP(PrimaryColorDialogTexts, QV_PRIMARY_COLOR_DIALOG_KEYS)
QV_TEXT_GROUP(LanguageDialogTexts, QV_LANGUAGE_DIALOG_KEYS)
QV_TEXT_GROUP(EmptyListTexts, QV_EMPTY_LIST_KEYS)

// The settings group: its own keys and five sub-groups, each made on first
// use and then kept.
class SettingsTexts {
 public:
  explicit SettingsTexts(const AppTexts& root);
  ~SettingsTexts();
  SettingsTexts(const SettingsTexts&) = delete;
  SettingsTexts& operator=(const SettingsTexts&) = delete;

  QV_SETTINGS_KEYS(QV_DECLARE_TEXT, QV_DECLARE_PARAM, QV_DECLARE_PLURAL)

  const SettingsSectionsTexts& sections() const;
  const SettingsColorChoiceTexts& colorChoice() const;
  const SettingsSideTexts& side() const;
  const SettingsThemeModeTexts& themeMode() const;
  // Read by no screen; kept so every table carries the whole key set.
  const SettingsEncryptionTexts& encryption() const;

 private:
  const AppTexts& root_;
  mutable std::unique_ptr<SettingsSectionsTexts> sections_;
  mutable std::unique_ptr<SettingsColorChoiceTexts> colorChoice_;
  mutable std::unique_ptr<SettingsSideTexts> side_;
  mutable std::unique_ptr<SettingsThemeModeTexts> themeMode_;
  mutable std::unique_ptr<SettingsEncryptionTexts> encryption_;
};

#undef QV_TEXT_GROUP
#undef QV_DECLARE_TEXT
#undef QV_DECLARE_PARAM
#undef QV_DECLARE_PLURAL

// What a table is built with besides its texts.
struct AppTextsMetadata {
  AppLocale locale = AppLocale::en;
  // Texts that take the place of the language's own, by dotted key
  // ("common.ok"; a plural form as "timeAgo.hours.few"). Empty in the program.
  QHash<QString, QString> overrides;
  // Picks plural forms; empty means the language's own CLDR rule.
  CardinalResolver cardinalResolver;
};

// The translation table of one language. Built whole from the language's
// part and never changed afterwards; a key the part lacks reads as the
// English text, so a table always answers every key. Groups come into being
// on first use and each read returns the same object. Not copyable: screens
// hold it through the shared pointer the language settings hand out.
class AppTexts {
 public:
  AppTexts(AppTextsMetadata metadata, std::shared_ptr<const LanguagePart> part,
           std::shared_ptr<const LanguagePart> english);
  ~AppTexts();
  AppTexts(const AppTexts&) = delete;
  AppTexts& operator=(const AppTexts&) = delete;

  const AppTextsMetadata& metadata() const { return metadata_; }
  AppLocale locale() const { return metadata_.locale; }

  // The table itself, as groups that need the root reach it.
  const AppTexts& root() const;

  QString appName() const;
  const CommonTexts& common() const;
  const TrayTexts& tray() const;
  const AboutTexts& about() const;
  const TimeAgoTexts& timeAgo() const;
  const TipsTexts& tips() const;
  const HistoryTexts& history() const;
  const SettingsTexts& settings() const;
  const HotkeysTexts& hotkeys() const;
  const AccessibilityPermissionTexts& accessibilityPermission() const;
  const NotificationsPermissionTexts& notificationsPermission() const;
  const ClearHistoryTexts& clearHistory() const;
  const PrimaryColorDialogTexts& primaryColorDialog() const;
  const LanguageDialogTexts& languageDialog() const;
  const EmptyListTexts& emptyList() const;

  // Reads by dotted key, for the group accessors and for code that walks keys.
  QString text(const QString& key) const;
  // The text of key with "{parameter}" replaced by value; a text that lacks
  // the placeholder is followed directly by the value.
  QString parameterised(const QString& key, const QString& parameter, const QString& value) const;
  // The form the table's resolver picks for count, with the count put in.
  QString plural(const QString& key, int count) const;
  PluralForms pluralForms(const QString& key) const;

  // Every key a table answers, as the key lists name them.
  static const QStringList& textKeys();  // constant and parameterised
  static const QStringList& pluralKeys();

 private:
  const CardinalResolver& resolver() const;

  AppTextsMetadata metadata_;
  std::shared_ptr<const LanguagePart> part_;
  std::shared_ptr<const LanguagePart> english_;
  mutable CardinalResolver defaultResolver_;
  mutable const AppTexts* root_ = nullptr;
  mutable std::unique_ptr<CommonTexts> common_;
  mutable std::unique_ptr<TrayTexts> tray_;
  mutable std::unique_ptr<AboutTexts> about_;
  mutable std::unique_ptr<TimeAgoTexts> timeAgo_;
  mutable std::unique_ptr<TipsTexts> tips_;
  mutable std::unique_ptr<HistoryTexts> history_;
  mutable std::unique_ptr<SettingsTexts> settings_;
  mutable std::unique_ptr<HotkeysTexts> hotkeys_;
  mutable std::unique_ptr<AccessibilityPermissionTexts> accessibilityPermission_;
  mutable std::unique_ptr<NotificationsPermissionTexts> notificationsPermission_;
  mutable std::unique_ptr<ClearHistoryTexts> clearHistory_;
  mutable std::unique_ptr<PrimaryColorDialogTexts> primaryColorDialog_;
  mutable std::unique_ptr<LanguageDialogTexts> languageDialog_;
  mutable std::unique_ptr<EmptyListTexts> emptyList_;
};

}  // namespace quorvane
