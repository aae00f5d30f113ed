#include "i18n/plural.h"

#include "i18n/i18n_log.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include <memory>

namespace quorvane {

namespace {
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
  const std::optional<QString>& form = has(chosen) ? get(chosen) : get(PluralCategory::other);
  if (!form) return QString::number(count);
  QString text = *form;
  text.replace(QLatin1String("{count}"), QString::number(count));
  return text;
}

PluralCategory simplePluralRule(int count, const PluralForms& available) {
  if (count == 0 && available.has(PluralCategory::zero)) return PluralCategory::zero;
  if (count == 1 && available.has(PluralCategory::one)) return PluralCategory::one;
  return PluralCategory::other;
}

namespace {

icu::Locale icuLocaleFor(const QString& languageCode) { return icu::Locale(languageCode.toStdString().c_str()); }

}  // namespace

bool icuHasPluralRules(const QString& languageCode) {
  const std::string language = icuLocaleFor(languageCode).getLanguage();
  if (language.empty()) return false;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> locales(icu::PluralRules::getAvailableLocales(status));
  if (U_FAILURE(status) || !locales) return false;
  while (const char* name = locales->next(nullptr, status)) {
    if (U_FAILURE(status)) return false;
    if (language == icu::Locale(name).getLanguage()) return true;
  }
  return false;
}

CardinalResolver icuCardinalResolver(const QString& languageCode) {
  UErrorCode status = U_ZERO_ERROR;
  std::shared_ptr<const icu::PluralRules> rules;
  if (icuHasPluralRules(languageCode)) {
    rules.reset(icu::PluralRules::forLocale(icuLocaleFor(languageCode), UPLURAL_TYPE_CARDINAL, status));
  }
  if (!rules || U_FAILURE(status)) {
    i18nLog().warning(
        QStringLiteral("No plural rules for language code \"%1\"; using the zero/one/other rule").arg(languageCode));
    return simplePluralRule;
  }
  return [rules](int count, const PluralForms&) {
    std::string keyword;
    rules->select(static_cast<int32_t>(count)).toUTF8String(keyword);
    return pluralCategoryFromName(QString::fromStdString(keyword)).value_or(PluralCategory::other);
  };
}

}  // namespace quorvane
