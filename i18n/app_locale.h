#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace quorvane {

// The interface languages, in the order every language list shows them.
enum class AppLocale { en, ar, cs, de, el, es, fi, fr, id, it, ja, ko, nl, pl, pt, ro, ru, sv, tr, uk, zhHans, zhHant };

// All 22 members, in list order.
const QList<AppLocale>& allAppLocales();

// "AppLocale." followed by the member name ("AppLocale.zhHant").
QString toString(AppLocale locale);
// The member name alone ("zhHant").
QString memberName(AppLocale locale);

// The codes a member carries: a language code always, a script code only for
// the two Chinese members, no member has a country code.
QString languageCode(AppLocale locale);
std::optional<QString> scriptCode(AppLocale locale);
std::optional<QString> countryCode(AppLocale locale);

// The present codes joined by "-": "de", "zh-Hans", "zh-Hant". This is what
// the "locale" preference stores and what names a translation source.
QString languageTag(AppLocale locale);

// The language's name in itself ("Deutsch", "日本語"), from a list built into
// the program, so a language whose table is not loaded yet still shows its
// own name. Each source's tips.languageName says the same.
QString languageSelfName(AppLocale locale);

// The member whose tag is exactly this text, if any.
std::optional<AppLocale> appLocaleFromExactTag(const QString& tag);

// The best of the 22 for a language tag ("pt-BR", "zh_TW", "de_DE.UTF-8"):
// same language, and for Chinese the same script, where a missing script is
// inferred from the country (zh-TW, zh-HK and zh-MO write Traditional).
// None when the tag does not parse or names a language none of the 22 speak.
std::optional<AppLocale> matchAppLocale(const QString& tag);

// What a stored "locale" preference selects: none when nothing is stored
// (follow the device), otherwise the best match, and English for a tag that
// matches none of the 22. The settings screen and the language layer both
// read the preference through this, so they cannot disagree.
std::optional<AppLocale> appLocaleForStoredTag(const std::optional<QString>& storedTag);

// The member as a toolkit locale (language, script, country).
QLocale toQLocale(AppLocale locale);

// The 22 members as toolkit locales, in list order.
QList<QLocale> supportedUiLocales();

}  // namespace quorvane
