/*
 * Converts between the interface languages and the tags that name them, with one constant table
 * behind both directions. Outward, the codes of a member's row are joined into a tag, which also
 * yields the toolkit locale. Inward, matchAppLocale tidies a loosely written tag, has ICU parse it
 * and compares language, then script, with the rows; appLocaleForStoredTag adds the fallback to
 * English. The exact lookup skips the parsing and compares whole tags. Nothing changes after the
 * table and the member list are built, so calls may come in any order.
 */
#include "i18n/app_locale.h"

#include <QRegularExpression>

#include <unicode/locid.h>

#include <array>

namespace quorvane {

namespace {

// One row of the table. A row with a null script accepts its language in whatever script a tag
// states.
struct LocaleCodes {
  AppLocale member;
  const char* name;
  const char* language;
  const char* script;  // nullptr when absent
};

// Rows must stand in the order of the enum, because codes() uses the member's value as the index:
// de is 3 and reads kLocales[3]. A new member needs a row at its own position, a larger array size
// and a case in languageSelfName. A size raised without a row still compiles and leaves a last row
// of null pointers.
constexpr std::array<LocaleCodes, 22> kLocales = {{
    {AppLocale::en, "en", "en", nullptr},        {AppLocale::ar, "ar", "ar", nullptr},
    {AppLocale::cs, "cs", "cs", nullptr},        {AppLocale::de, "de", "de", nullptr},
    {AppLocale::el, "el", "el", nullptr},        {AppLocale::es, "es", "es", nullptr},
    {AppLocale::fi, "fi", "fi", nullptr},        {AppLocale::fr, "fr", "fr", nullptr},
    {AppLocale::id, "id", "id", nullptr},        {AppLocale::it, "it", "it", nullptr},
    {AppLocale::ja, "ja", "ja", nullptr},        {AppLocale::ko, "ko", "ko", nullptr},
    {AppLocale::nl, "nl", "nl", nullptr},        {AppLocale::pl, "pl", "pl", nullptr},
    {AppLocale::pt, "pt", "pt", nullptr},        {AppLocale::ro, "ro", "ro", nullptr},
    {AppLocale::ru, "ru", "ru", nullptr},        {AppLocale::sv, "sv", "sv", nullptr},
    {AppLocale::tr, "tr", "tr", nullptr},        {AppLocale::uk, "uk", "uk", nullptr},
    {AppLocale::zhHans, "zhHans", "zh", "Hans"}, {AppLocale::zhHant, "zhHant", "zh", "Hant"},
}};

// The index is not range checked, so the argument must be a declared member.
const LocaleCodes& codes(AppLocale locale) { return kLocales[static_cast<std::size_t>(locale)]; }

// The code older systems still report for Indonesian.
QString canonicalLanguage(const char* language) {
  const QString code = QString::fromLatin1(language);
  return code == QLatin1String("in") ? QStringLiteral("id") : code;
}

}  // namespace

const QList<AppLocale>& allAppLocales() {
  // Built from the table on the first call and kept until the program ends, so callers may hold
  // the reference.
  static const QList<AppLocale> all = [] {
    QList<AppLocale> list;
    for (const auto& c : kLocales) list.append(c.member);
    return list;
  }();
  return all;
}

QString memberName(AppLocale locale) { return QString::fromLatin1(codes(locale).name); }

QString toString(AppLocale locale) { return QStringLiteral("AppLocale.") + memberName(locale); }

QString languageCode(AppLocale locale) { return QString::fromLatin1(codes(locale).language); }

// An absent script is nullopt rather than empty text, which keeps languageTag from adding a
// dangling "-".
std::optional<QString> scriptCode(AppLocale locale) {
  const char* script = codes(locale).script;
  if (!script) return std::nullopt;
  return QString::fromLatin1(script);
}

std::optional<QString> countryCode(AppLocale) { return std::nullopt; }

QString languageTag(AppLocale locale) {
  QString tag = languageCode(locale);
  if (auto script = scriptCode(locale)) tag += QLatin1Char('-') + *script;
  if (auto country = countryCode(locale)) tag += QLatin1Char('-') + *country;
  return tag;
}

QString languageSelfName(AppLocale locale) {
  // There is no default case, so a compiler that checks enum switches can report a member without
  // a name.
  switch (locale) {
    case AppLocale::en: return QStringLiteral("English");
    case AppLocale::ar: return QStringLiteral("العربية");
    case AppLocale::cs: return QStringLiteral("Čeština");
    case AppLocale::de: return QStringLiteral("Deutsch");
    case AppLocale::el: return QStringLiteral("Ελληνικά");
    case AppLocale::es: return QStringLiteral("Español");
    case AppLocale::fi: return QStringLiteral("Suomi");
    case AppLocale::fr: return QStringLiteral("Français");
    case AppLocale::id: return QStringLiteral("Bahasa Indonesia");
    case AppLocale::it: return QStringLiteral("Italiano");
    case AppLocale::ja: return QStringLiteral("日本語");
    case AppLocale::ko: return QStringLiteral("한국어");
    case AppLocale::nl: return QStringLiteral("Nederlands");
    case AppLocale::pl: return QStringLiteral("Polski");
    case AppLocale::pt: return QStringLiteral("Português");
    case AppLocale::ro: return QStringLiteral("Română");
    case AppLocale::ru: return QStringLiteral("Русский");
    case AppLocale::sv: return QStringLiteral("Svenska");
    case AppLocale::tr: return QStringLiteral("Türkçe");
    case AppLocale::uk: return QStringLiteral("Українська");
    case AppLocale::zhHans: return QStringLiteral("简体中文");
    case AppLocale::zhHant: return QStringLiteral("繁體中文");
  }
  return {};
}

// The comparison is case sensitive and drops nothing: "zh-Hant" is found, "zh-hant" and "de-DE"
// are not.
std::optional<AppLocale> appLocaleFromExactTag(const QString& tag) {
  for (AppLocale l : allAppLocales()) {
    if (languageTag(l) == tag) return l;
  }
  return std::nullopt;
}

std::optional<AppLocale> matchAppLocale(const QString& tag) {
  QString text = tag.trimmed();
  // POSIX locale names carry an encoding and a modifier that tags do not.
  const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[.@]")));
  // "de_DE.UTF-8" is cut to "de_DE" here and becomes "de-DE" below, the separator that language
  // tags use.
  if (cut >= 0) text.truncate(cut);
  text.replace(QLatin1Char('_'), QLatin1Char('-'));
  if (text.isEmpty()) return std::nullopt;

  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale parsed = icu::Locale::forLanguageTag(text.toStdString(), status);
  if (U_FAILURE(status) || parsed.isBogus()) return std::nullopt;
  const QString language = canonicalLanguage(parsed.getLanguage());
  // A tag can parse and still name no language, as "und" does.
  if (language.isEmpty()) return std::nullopt;

  // The script the tag writes in, stated or implied by its country.
  QString script = QString::fromLatin1(parsed.getScript());
  // A stated script wins, so "zh-Hans-TW" stays Simplified. Otherwise ICU's likely subtags supply
  // it: "zh-TW" gives Hant and plain "zh" gives Hans. If that fails the script stays empty and the
  // loop below falls back on the language alone.
  if (script.isEmpty()) {
    icu::Locale likely(language.toLatin1().constData(), parsed.getCountry());
    UErrorCode likelyStatus = U_ZERO_ERROR;
    likely.addLikelySubtags(likelyStatus);
    if (U_SUCCESS(likelyStatus)) script = QString::fromLatin1(likely.getScript());
  }

  std::optional<AppLocale> sameLanguage;
  for (const auto& c : kLocales) {
    if (language != QLatin1String(c.language)) continue;
    if (!c.script || script == QLatin1String(c.script)) return c.member;
    // Remembers the first row of the language for a script that no row has: "zh-Latn" ends as
    // zhHans, which stands before zhHant.
    if (!sameLanguage) sameLanguage = c.member;
  }
  return sameLanguage;
}

// None is kept for "nothing stored", so a stored tag that cannot be matched has to become a real
// member.
std::optional<AppLocale> appLocaleForStoredTag(const std::optional<QString>& storedTag) {
  if (!storedTag) return std::nullopt;
  return matchAppLocale(*storedTag).value_or(AppLocale::en);
}

// The tag names no country, so the territory of the result is the one Qt picks.
QLocale toQLocale(AppLocale locale) { return QLocale(languageTag(locale)); }

QList<QLocale> supportedUiLocales() {
  QList<QLocale> list;
  for (AppLocale l : allAppLocales()) list.append(toQLocale(l));
  return list;
}

}  // namespace quorvane
