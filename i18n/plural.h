#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace quorvane {

// The CLDR cardinal categories a plural text may define a form for.
enum class PluralCategory { zero, one, two, few, many, other };

inline constexpr std::array<PluralCategory, 6> kPluralCategories = {PluralCategory::zero, PluralCategory::one,
                                                                    PluralCategory::two,  PluralCategory::few,
                                                                    PluralCategory::many, PluralCategory::other};

// "zero", "one", ... "other": the names used in the translation sources and by ICU.
QString pluralCategoryName(PluralCategory category);
std::optional<PluralCategory> pluralCategoryFromName(QStringView name);

// The forms one plural text defines, each a text in which "{count}" stands
// for the number. A form may leave the number out (Arabic writes "one hour"
// as a word).
class PluralForms {
 public:
  void set(PluralCategory category, QString text) { forms_[index(category)] = std::move(text); }
  bool has(PluralCategory category) const { return forms_[index(category)].has_value(); }
  const std::optional<QString>& get(PluralCategory category) const { return forms_[index(category)]; }
  bool isEmpty() const;
  // The categories present, in CLDR order.
  QList<PluralCategory> categories() const;

  // The text for count in the chosen category; a category this text lacks
  // falls back to "other", and with no "other" form either the result is
  // the count in decimal.
  QString format(PluralCategory chosen, int count) const;

  friend bool operator==(const PluralForms&, const PluralForms&) = default;

 private:
  static std::size_t index(PluralCategory c) { return static_cast<std::size_t>(c); }
  std::array<std::optional<QString>, 6> forms_;
};

// Picks the category for a count among the forms a text defines. Tables
// carry one of these; an empty function means "the language's default rule".
using CardinalResolver = std::function<PluralCategory(int count, const PluralForms& available)>;

// The rule that only knows 0 and 1: zero form for 0 and one form for 1 when
// the text has them, the other form for every other count. Kept as the
// fallback for a language code ICU has no rules for.
PluralCategory simplePluralRule(int count, const PluralForms& available);

// The CLDR cardinal rule of a language (ICU PluralRules) for a language
// code such as "ru" or "zh_Hant", made when it first picks a form. A code
// ICU has no rules for logs a warning then and picks as simplePluralRule.
CardinalResolver icuCardinalResolver(const QString& languageCode);

// Whether ICU ships cardinal rules for this language code (not just the
// root rule that calls every number "other").
bool icuHasPluralRules(const QString& languageCode);

}  // namespace quorvane
