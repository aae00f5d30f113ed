/*
 * Chooses the plural category for a count and puts the count into the matching form of a text. A
 * resolver from icuCardinalResolver asks ICU for the language's rules on its first call and hands
 * the choice to simplePluralRule when there are none. PluralForms::format then copes with a
 * category the text has no form for, so the choosing code need not check that the form exists.
 */
#include "i18n/plural.h"

#include "i18n/i18n_log.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace quorvane {

namespace {
// Indexed by the numeric value of PluralCategory, so the order must match the enum. The spellings
// must equal ICU's keywords, which pluralCategoryFromName looks up here.
constexpr std::array<const char*, 6> kNames = {"zero", "one", "two", "few", "many", "other"};
}  // namespace

QString pluralCategoryName(PluralCategory category) {
  return QString::fromLatin1(kNames[static_cast<std::size_t>(category)]);
}

std::optional<PluralCategory> pluralCategoryFromName(QStringView name) {
  for (PluralCategory c : kPluralCategories) {
    if (name == QLatin1String(kNames[static_cast<std::size_t>(c)])) return c;
  }
  return std::nullopt;
}

bool PluralForms::isEmpty() const {
  for (const auto& f : forms_) {
    if (f) return false;
  }
  return true;
}

QList<PluralCategory> PluralForms::categories() const {
  QList<PluralCategory> out;
  for (PluralCategory c : kPluralCategories) {
    if (has(c)) out.append(c);
  }
  return out;
}

QString PluralForms::format(PluralCategory chosen, int count) const {
  // A missing form gives way to other, and without that the bare number is returned. With only
  // other = "{count} uur", the category one and count 1 give "1 uur".
  const std::optional<QString>& form = has(chosen) ? get(chosen) : get(PluralCategory::other);
  if (!form) return QString::number(count);
  QString text = *form;
  text.replace(QLatin1String("{count}"), QString::number(count));
  return text;
}

PluralCategory simplePluralRule(int count, const PluralForms& available) {
  if (count == 0 && available.has(PluralCategory::zero)) return PluralCategory::zero;
  if (count == 1 && available.has(PluralCategory::one)) return PluralCategory::one;
  // Returned even if available has no such form; format deals with that.
  return PluralCategory::other;
}

namespace {

icu::Locale icuLocaleFor(const QString& languageCode) { return icu::Locale(languageCode.toStdString().c_str()); }

// The languages ICU has cardinal rules for, read from its locale list once.
const std::set<std::string>& icuPluralLanguages() {
  static const std::set<std::string> languages = [] {
    std::set<std::string> out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> locales(icu::PluralRules::getAvailableLocales(status));
    // The empty set is kept for the life of the process, so each language then falls back to the
    // simple rule.
    if (U_FAILURE(status) || !locales) return out;
    while (const char* name = locales->next(nullptr, status)) {
      if (U_FAILURE(status)) return std::set<std::string>();
      // Regional locales shrink to their language, so "pt" and "pt_PT" become one entry.
      out.insert(icu::Locale(name).getLanguage());
    }
    return out;
  }();
  return languages;
}

void warnNoPluralRules(const QString& languageCode) {
  i18nLog().warning(
      QStringLiteral("No plural rules for language code \"%1\"; using the zero/one/other rule").arg(languageCode));
}

bool hasRules(const icu::Locale& locale) {
  const std::string language = locale.getLanguage();
  // Checked before the rules are requested, because ICU also returns default rules for languages
  // it does not know.
  return !language.empty() && icuPluralLanguages().count(language) != 0;
}

// A language's ICU rules, looked up and made on the first count they pick a
// form for: most languages' rules are never asked for in a session.
class LazyIcuRules {
 public:
  explicit LazyIcuRules(QString languageCode) : languageCode_(std::move(languageCode)) {}

  PluralCategory select(int count, const PluralForms& available) {
    // Runs once even if several threads ask at the same time, so the warning below appears at most
    // once per resolver.
    std::call_once(made_, [this] {
      const icu::Locale locale = icuLocaleFor(languageCode_);
      if (hasRules(locale)) {
        UErrorCode status = U_ZERO_ERROR;
        rules_.reset(icu::PluralRules::forLocale(locale, UPLURAL_TYPE_CARDINAL, status));
        // A null rules_ is the sole mark of failure that the code below tests.
        if (U_FAILURE(status)) rules_.reset();
      }
      if (!rules_) warnNoPluralRules(languageCode_);
    });
    if (!rules_) return simplePluralRule(count, available);
    std::string keyword;
    rules_->select(static_cast<int32_t>(count)).toUTF8String(keyword);
    return pluralCategoryFromName(QString::fromLatin1(keyword.data(), qsizetype(keyword.size())))
        .value_or(PluralCategory::other);
  }

 private:
  const QString languageCode_;
  std::once_flag made_;
  std::unique_ptr<icu::PluralRules> rules_;
};

}  // namespace

bool icuHasPluralRules(const QString& languageCode) { return hasRules(icuLocaleFor(languageCode)); }

CardinalResolver icuCardinalResolver(const QString& languageCode) {
  // Shared because a once_flag cannot be copied: copies of the lambda use the same rules and look
  // them up once.
  auto rules = std::make_shared<LazyIcuRules>(languageCode);
  return [rules](int count, const PluralForms& available) { return rules->select(count, available); };
}

}  // namespace quorvane
