// Plural selection: each language's CLDR rule over the forms its table
// defines, the fallbacks when a rule or a form is missing, and the resolver
// a table can be given.

#include "i18n/plural.h"
#include "i18n/i18n_test_support.h"
#include "i18n/language_settings.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using PC = PluralCategory;

constexpr int kCounts[] = {0, 1, 2, 5, 11, 21, 22, 101};

struct Family {
  AppLocale locale;
  const char* texts[8];  // timeAgo.hours of each of kCounts
};

// One row a family of plural grammar; the counts are those that tell the
// families apart (0, the teens, and 21/22/101 where the last digits rule).
const Family kFamilies[] = {
    {AppLocale::ar, {"0 ساعة", "ساعة واحدة", "ساعتان", "5 ساعات", "11 ساعة", "21 ساعة", "22 ساعة", "101 ساعة"}},
    {AppLocale::cs, {"0 hodin", "1 hodina", "2 hodiny", "5 hodin", "11 hodin", "21 hodin", "22 hodin", "101 hodin"}},
    {AppLocale::pl,
     {"0 godzin", "1 godzina", "2 godziny", "5 godzin", "11 godzin", "21 godzin", "22 godziny", "101 godzin"}},
    {AppLocale::ru, {"0 часов", "1 час", "2 часа", "5 часов", "11 часов", "21 час", "22 часа", "101 час"}},
    {AppLocale::uk, {"0 годин", "1 година", "2 години", "5 годин", "11 годин", "21 година", "22 години", "101 година"}},
    {AppLocale::ro, {"0 ore", "1 oră", "2 ore", "5 ore", "11 ore", "21 de ore", "22 de ore", "101 ore"}},
    {AppLocale::en, {"0 hours", "1 hour", "2 hours", "5 hours", "11 hours", "21 hours", "22 hours", "101 hours"}},
    {AppLocale::de,
     {"0 Stunden", "1 Stunde", "2 Stunden", "5 Stunden", "11 Stunden", "21 Stunden", "22 Stunden", "101 Stunden"}},
    {AppLocale::ja, {"0時間", "1時間", "2時間", "5時間", "11時間", "21時間", "22時間", "101時間"}},
};

// Tables as the program has them after start-up: every language but English
// and German with its rule set explicitly, those two on their default rule.
class PluralTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::app();
    settings_ = new LanguageSettings();
    testing::run(settings_->loadLanguagesAtStartup());
    testing::run(settings_->loadLanguage(AppLocale::de));
  }
  static void TearDownTestSuite() { delete settings_; }
  static const AppTexts& table(AppLocale l) { return *settings_->loadedTable(l); }
  static LanguageSettings* settings_;
};
LanguageSettings* PluralTables::settings_ = nullptr;

TEST_F(PluralTables, EachFamilyPicksItsGrammaticalForm) {
  for (const Family& f : kFamilies) {
    ASSERT_TRUE(settings_->isLoaded(f.locale)) << toString(f.locale).toStdString();
    for (std::size_t i = 0; i < std::size(kCounts); ++i) {
      EXPECT_EQ(table(f.locale).timeAgo().hours(kCounts[i]), QString::fromUtf8(f.texts[i]))
          << toString(f.locale).toStdString() << " " << kCounts[i];
    }
  }
}

TEST_F(PluralTables, EveryPluralKeyFollowsTheSameRule) {
  const AppTexts& ru = table(AppLocale::ru);
  EXPECT_EQ(ru.timeAgo().minutes(5), QStringLiteral("5 минут"));
  EXPECT_EQ(ru.timeAgo().minutes(21), QStringLiteral("21 минута"));
  EXPECT_EQ(ru.timeAgo().days(2), QStringLiteral("2 дня"));
  const AppTexts& en = table(AppLocale::en);
  EXPECT_EQ(en.timeAgo().minutes(0), QStringLiteral("0 minutes"));
  EXPECT_EQ(en.timeAgo().years(1), QStringLiteral("1 year"));
}

// French counts 0 as singular, and ICU puts a million in "many", a form the
// French table does not have: it reads as the other form.
TEST_F(PluralTables, ACategoryTheTableLacksReadsAsOther) {
  const AppTexts& fr = table(AppLocale::fr);
  EXPECT_EQ(fr.timeAgo().hours(0), QStringLiteral("0 heure"));
  EXPECT_EQ(fr.timeAgo().hours(1000000), QStringLiteral("1000000 heures"));
}

TEST(PluralForms, FormatFallsBackToOtherThenToTheNumber) {
  PluralForms forms;
  forms.set(PC::one, QStringLiteral("{count} thing"));
  forms.set(PC::other, QStringLiteral("{count} things"));
  EXPECT_EQ(forms.format(PC::one, 1), QStringLiteral("1 thing"));
  EXPECT_EQ(forms.format(PC::few, 3), QStringLiteral("3 things"));
  PluralForms onlyOne;
  onlyOne.set(PC::one, QStringLiteral("one thing"));
  EXPECT_EQ(onlyOne.format(PC::many, 7), QStringLiteral("7"));
}

TEST(SimplePluralRule, KnowsOnlyZeroAndOne) {
  PluralForms withZero;
  for (PC c : {PC::zero, PC::one, PC::other}) withZero.set(c, QStringLiteral("x"));
  PluralForms oneOther;
  for (PC c : {PC::one, PC::other}) oneOther.set(c, QStringLiteral("x"));
  EXPECT_EQ(simplePluralRule(0, withZero), PC::zero);
  EXPECT_EQ(simplePluralRule(0, oneOther), PC::other);
  EXPECT_EQ(simplePluralRule(1, oneOther), PC::one);
  EXPECT_EQ(simplePluralRule(2, withZero), PC::other);
}

TEST(IcuCardinalResolver, UnknownLanguageFallsBackToTheSimpleRule) {
  for (AppLocale l : allAppLocales()) EXPECT_TRUE(icuHasPluralRules(languageCode(l))) << toString(l).toStdString();
  EXPECT_FALSE(icuHasPluralRules(QStringLiteral("qq")));
  PluralForms forms;
  for (PC c : {PC::one, PC::few, PC::other}) forms.set(c, QStringLiteral("x"));
  const CardinalResolver unknown = icuCardinalResolver(QStringLiteral("qq"));
  EXPECT_EQ(unknown(1, forms), PC::one);
  EXPECT_EQ(unknown(3, forms), PC::other);
}

// A table keeps the resolver it is given; setting another builds a new
// table and leaves the old one as it was.
TEST(PluralResolver, SettingOneRebuildsTheTable) {
  LanguageSettings settings;
  testing::run(settings.loadLanguage(AppLocale::ru));
  const auto before = settings.loadedTable(AppLocale::ru);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->timeAgo().hours(5), QStringLiteral("5 часов"));

  testing::run(settings.setPluralResolver(AppLocale::ru, simplePluralRule));
  const auto after = settings.loadedTable(AppLocale::ru);
  ASSERT_TRUE(after);
  EXPECT_NE(before.get(), after.get());
  EXPECT_EQ(after->timeAgo().hours(5), QStringLiteral("5 часа")) << "the simple rule gives the other form";
  EXPECT_EQ(before->timeAgo().hours(5), QStringLiteral("5 часов")) << "a table never changes";

  const auto withOverride =
      settings.buildAppTexts(AppLocale::ru, {}, {{QStringLiteral("common.ok"), QStringLiteral("Да")}});
  EXPECT_EQ(withOverride->common().ok(), QStringLiteral("Да"));
}

}  // namespace
}  // namespace quorvane
