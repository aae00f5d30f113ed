/*
 * Turns the key lists into accessor bodies and does the lookups behind them. An accessor such as
 * common().ok() hands its key to the table's text(), parameterised() or plural(). Overrides win,
 * then the language's own part, then English. Groups are built on first use and hold a reference
 * to their table, so they are valid only as long as it lives. Plurals also need a resolver, which
 * comes from the metadata or from a store shared by language code.
 */
#include "i18n/app_texts.h"

#include <QMutex>

namespace quorvane {

#define QV_DEFINE_TEXT(name, key) \
  QString QV_CLASS::name() const { return root_.text(QStringLiteral(key)); }
// The # operator makes the parameter name a string: url becomes "url", which parameterised() wraps
// in braces.
#define QV_DEFINE_PARAM(name, key, param)                                           \
  QString QV_CLASS::name(const QString& value) const {                              \
    return root_.parameterised(QStringLiteral(key), QStringLiteral(#param), value); \
  }
#define QV_DEFINE_PLURAL(name, key) \
  QString QV_CLASS::name(int count) const { return root_.plural(QStringLiteral(key), count); }
#define QV_DEFINE_GROUP(Class, KEYS) KEYS(QV_DEFINE_TEXT, QV_DEFINE_PARAM, QV_DEFINE_PLURAL)

// The key lists pass only an accessor and a key, so the class name reaches the definitions through
// QV_CLASS. It must be set before each group is expanded and undefined before the next one sets
// it.
#define QV_CLASS CommonTexts
// For the first entry this yields QString CommonTexts::ok() const, returning root_.text() for
// "common.ok".
QV_DEFINE_GROUP(CommonTexts, QV_COMMON_KEYS)
#undef QV_CLASS
#define QV_CLASS TrayTexts
QV_DEFINE_GROUP(TrayTexts, QV_TRAY_KEYS)
#undef QV_CLASS
#define QV_CLASS AboutTexts
QV_DEFINE_GROUP(AboutTexts, QV_ABOUT_KEYS)
#undef QV_CLASS
#define QV_CLASS TimeAgoTexts
QV_DEFINE_GROUP(TimeAgoTexts, QV_TIME_AGO_KEYS)
#undef QV_CLASS
#define QV_CLASS TipsTexts
QV_DEFINE_GROUP(TipsTexts, QV_TIPS_KEYS)
#undef QV_CLASS
#define QV_CLASS HistoryTexts
QV_DEFINE_GROUP(HistoryTexts, QV_HISTORY_KEYS)
#undef QV_CLASS
#define QV_CLASS SettingsTexts
QV_DEFINE_GROUP(SettingsTexts, QV_SETTINGS_KEYS)
#undef QV_CLASS
#define QV_CLASS SettingsSectionsTexts
QV_DEFINE_GROUP(SettingsSectionsTexts, QV_SETTINGS_SECTIONS_KEYS)
#undef QV_CLASS
#define QV_CLASS SettingsColorChoiceTexts
QV_DEFINE_GROUP(SettingsColorChoiceTexts, QV_SETTINGS_COLOR_CHOICE_KEYS)
#undef QV_CLASS
#define QV_CLASS SettingsSideTexts
QV_DEFINE_GROUP(SettingsSideTexts, QV_SETTINGS_SIDE_KEYS)
#undef QV_CLASS
#define QV_CLASS SettingsThemeModeTexts
QV_DEFINE_GROUP(SettingsThemeModeTexts, QV_SETTINGS_THEME_MODE_KEYS)
#undef QV_CLASS
#define QV_CLASS SettingsEncryptionTexts
QV_DEFINE_GROUP(SettingsEncryptionTexts, QV_SETTINGS_ENCRYPTION_KEYS)
#undef QV_CLASS
#define QV_CLASS HotkeysTexts
QV_DEFINE_GROUP(HotkeysTexts, QV_HOTKEYS_KEYS)
#undef QV_CLASS
#define QV_CLASS AccessibilityPermissionTexts
QV_DEFINE_GROUP(AccessibilityPermissionTexts, QV_ACCESSIBILITY_PERMISSION_KEYS)
#undef QV_CLASS
#define QV_CLASS NotificationsPermissionTexts
QV_DEFINE_GROUP(NotificationsPermissionTexts, QV_NOTIFICATIONS_PERMISSION_KEYS)
#undef QV_CLASS
#define QV_CLASS ClearHistoryTexts
QV_DEFINE_GROUP(ClearHistoryTexts, QV_CLEAR_HISTORY_KEYS)
#undef QV_CLASS
#define QV_CLASS PrimaryColorDialogTexts
QV_DEFINE_GROUP(PrimaryColorDialogTexts, QV_PRIMARY_COLOR_DIALOG_KEYS)
#undef QV_CLASS
#define QV_CLASS LanguageDialogTexts
QV_DEFINE_GROUP(LanguageDialogTexts, QV_LANGUAGE_DIALOG_KEYS)
#undef QV_CLASS
#define QV_CLASS EmptyListTexts
QV_DEFINE_GROUP(EmptyListTexts, QV_EMPTY_LIST_KEYS)
#undef QV_CLASS

namespace {

// The write-once member behind every group: built on the first read.
template <typename Group, typename Owner>
const Group& once(std::unique_ptr<Group>& slot, const Owner& root) {
  // The object stays in its slot until the owner is destroyed, so references handed out earlier
  // remain valid.
  if (!slot) slot = std::make_unique<Group>(root);
  return *slot;
}

}  // namespace

SettingsTexts::SettingsTexts(const AppTexts& root) : root_(root) {}
SettingsTexts::~SettingsTexts() = default;

// Sub-groups are given the table and not this group, because they look up full keys such as
// "settings.sections.window".
const SettingsSectionsTexts& SettingsTexts::sections() const { return once(sections_, root_.root()); }
const SettingsColorChoiceTexts& SettingsTexts::colorChoice() const { return once(colorChoice_, root_.root()); }
const SettingsSideTexts& SettingsTexts::side() const { return once(side_, root_.root()); }
const SettingsThemeModeTexts& SettingsTexts::themeMode() const { return once(themeMode_, root_.root()); }
const SettingsEncryptionTexts& SettingsTexts::encryption() const { return once(encryption_, root_.root()); }

AppTexts::AppTexts(AppTextsMetadata metadata, std::shared_ptr<const LanguagePart> part,
                   std::shared_ptr<const LanguagePart> english)
    : metadata_(std::move(metadata)), part_(std::move(part)), english_(std::move(english)) {}

AppTexts::~AppTexts() = default;

// The pointer can be kept because a table is neither copied nor moved, so its address does not
// change.
const AppTexts& AppTexts::root() const {
  if (!root_) root_ = this;
  return *root_;
}

// Written by hand, as the app name sits at the top level of the table and belongs to no group
// class.
QString AppTexts::appName() const { return text(QStringLiteral("appName")); }

const CommonTexts& AppTexts::common() const { return once(common_, root()); }
const TrayTexts& AppTexts::tray() const { return once(tray_, root()); }
const AboutTexts& AppTexts::about() const { return once(about_, root()); }
const TimeAgoTexts& AppTexts::timeAgo() const { return once(timeAgo_, root()); }
const TipsTexts& AppTexts::tips() const { return once(tips_, root()); }
const HistoryTexts& AppTexts::history() const { return once(history_, root()); }
const SettingsTexts& AppTexts::settings() const { return once(settings_, root()); }
const HotkeysTexts& AppTexts::hotkeys() const { return once(hotkeys_, root()); }
const AccessibilityPermissionTexts& AppTexts::accessibilityPermission() const {
  return once(accessibilityPermission_, root());
}
const NotificationsPermissionTexts& AppTexts::notificationsPermission() const {
  return once(notificationsPermission_, root());
}
const ClearHistoryTexts& AppTexts::clearHistory() const { return once(clearHistory_, root()); }
const PrimaryColorDialogTexts& AppTexts::primaryColorDialog() const { return once(primaryColorDialog_, root()); }
const LanguageDialogTexts& AppTexts::languageDialog() const { return once(languageDialog_, root()); }
const EmptyListTexts& AppTexts::emptyList() const { return once(emptyList_, root()); }

// Each step tests whether the key is present, not whether its text is filled. A translation stored
// as an empty string is therefore returned as it is, without falling back to English.
QString AppTexts::text(const QString& key) const {
  if (auto it = metadata_.overrides.constFind(key); it != metadata_.overrides.constEnd()) return *it;
  if (part_) {
    if (auto it = part_->texts.constFind(key); it != part_->texts.constEnd()) return *it;
  }
  if (english_) {
    if (auto it = english_->texts.constFind(key); it != english_->texts.constEnd()) return *it;
  }
  return key;
}

// Every occurrence of the placeholder is replaced. With the parameter "url", "Open {url}? {url}"
// gets the value twice.
QString AppTexts::parameterised(const QString& key, const QString& parameter, const QString& value) const {
  QString pattern = text(key);
  const QString placeholder = QLatin1Char('{') + parameter + QLatin1Char('}');
  if (!pattern.contains(placeholder)) return pattern + value;
  return pattern.replace(placeholder, value);
}

PluralForms AppTexts::pluralForms(const QString& key) const {
  PluralForms forms;
  if (part_) forms = part_->plurals.value(key);
  // English steps in only when the language has no form at all for the key. A set with some forms
  // missing is not filled up from English.
  if (forms.isEmpty() && english_) forms = english_->plurals.value(key);
  for (PluralCategory c : kPluralCategories) {
    // Overrides replace single forms: "timeAgo.hours.few" changes only few and leaves the other
    // categories as found above.
    auto it = metadata_.overrides.constFind(key + QLatin1Char('.') + pluralCategoryName(c));
    if (it != metadata_.overrides.constEnd()) forms.set(c, *it);
  }
  return forms;
}

QString AppTexts::plural(const QString& key, int count) const {
  const PluralForms forms = pluralForms(key);
  // resolver() returns a callable, which is then called with the count and the forms to pick one
  // of them. The forms are fetched once, so the choice and the formatting use the same set.
  return forms.format(resolver()(count, forms), count);
}

const CardinalResolver& AppTexts::resolver() const {
  if (metadata_.cardinalResolver) return metadata_.cardinalResolver;
  if (!defaultResolver_) {
    // One resolver, and so one set of ICU rules, per language code.
    static QMutex mutex;
    static QHash<QString, CardinalResolver> byLanguage;
    // The code leaves out the script: zhHant gives "zh", so its rules are stored under the bare
    // language.
    const QString code = languageCode(metadata_.locale);
    // The hash is shared by all tables, so the lock must cover both the search and the insertion.
    QMutexLocker lock(&mutex);
    auto it = byLanguage.find(code);
    if (it == byLanguage.end()) it = byLanguage.insert(code, icuCardinalResolver(code));
    // Copied into the table while the lock is held. A later insertion may move the hash's entries,
    // so the reference returned below must point to the member and not into the hash.
    defaultResolver_ = *it;
  }
  return defaultResolver_;
}

namespace {

#define QV_LIST_TEXT(name, key) list.append(QStringLiteral(key));
#define QV_LIST_PARAM(name, key, param) list.append(QStringLiteral(key));
#define QV_LIST_SKIP(name, key)
// PARAM entries pass three arguments, so skipping them takes an empty macro with three parameters.
#define QV_LIST_SKIP3(name, key, param)

QStringList allTextKeys() {
  QStringList list;
  // The appending macros end in their own semicolon, so the expansion is a run of complete
  // statements.
  QV_ALL_TEXT_KEYS(QV_LIST_TEXT, QV_LIST_PARAM, QV_LIST_SKIP)
  return list;
}

QStringList allPluralKeys() {
  QStringList list;
  // PLURAL entries have the same two arguments as TEXT ones, so QV_LIST_TEXT can collect them here
  // while the other two kinds expand to nothing.
  QV_ALL_TEXT_KEYS(QV_LIST_SKIP, QV_LIST_SKIP3, QV_LIST_TEXT)
  return list;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold the
// reference.
const QStringList& AppTexts::textKeys() {
  static const QStringList keys = allTextKeys();
  return keys;
}

const QStringList& AppTexts::pluralKeys() {
  static const QStringList keys = allPluralKeys();
  return keys;
}

}  // namespace quorvane
