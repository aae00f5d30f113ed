// The shipped translation sources: the same key set in every language, the
// plural forms each language needs, the parameters the code fills in, and the
// texts that must read a certain way.

#include "i18n/app_texts.h"
#include "i18n/i18n_test_support.h"
#include "i18n/language_part.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <map>
#include <memory>

namespace quorvane {
namespace {

using PC = PluralCategory;

// Returns null after recording the read error, since a fatal assertion cannot be used in a
// function that returns a value; callers assert the pointer themselves before they use it.
std::shared_ptr<const LanguagePart> shipped(AppLocale locale) {
  LanguagePartResult read = readLanguagePart(locale);
  EXPECT_TRUE(read.part) << read.error.toStdString();
  return read.part;
}

// As sets, keys can be subtracted and compared without regard to hash order, and a failed check
// prints the stray keys.
QSet<QString> keySet(const QHash<QString, QString>& h) { return {h.keyBegin(), h.keyEnd()}; }
QSet<QString> keySet(const QHash<QString, PluralForms>& h) { return {h.keyBegin(), h.keyEnd()}; }

// These are the forms the sources must write, not the categories ICU reports: Japanese falls under
// the default and defines "one" although ICU puts all its numbers in "other". Each list is in CLDR
// order because it is compared with PluralForms::categories(), which keeps that order. A language
// with richer grammar needs its own case here, or it is held to "one" and "other".
QList<PC> expectedForms(AppLocale locale) {
  switch (locale) {
    case AppLocale::ar: return {PC::zero, PC::one, PC::two, PC::few, PC::many, PC::other};
    case AppLocale::pl:
    case AppLocale::ru:
    case AppLocale::uk: return {PC::one, PC::few, PC::many, PC::other};
    case AppLocale::cs:
    case AppLocale::ro: return {PC::one, PC::few, PC::other};
    default: return {PC::one, PC::other};
  }
}

// The integers 0..1000 that ICU puts in each category for a language.
std::map<PC, QList<int>> icuSamples(AppLocale locale) {
  UErrorCode status = U_ZERO_ERROR;
  // Without a type argument forLocale gives the cardinal rules, and the caller owns the returned
  // object.
  std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale(languageCode(locale).toStdString().c_str()), status));
  std::map<PC, QList<int>> out;
  // The range goes well past the teens and the first hundred, where rules on the last digits
  // repeat: in Russian 1, 21 and 101 are "one" but 11 is "many".
  for (int n = 0; n <= 1000; ++n) {
    std::string keyword;
    rules->select(static_cast<int32_t>(n)).toUTF8String(keyword);
    // An entry is created when the first number falls into it, so a category that takes no integer
    // is absent from the map, as "other" is for Russian.
    out[pluralCategoryFromName(QString::fromStdString(keyword)).value_or(PC::other)].append(n);
  }
  return out;
}

TEST(EnglishSource, AnswersExactlyTheKeysTheTablesRead) {
  const auto en = shipped(AppLocale::en);
  ASSERT_TRUE(en);
  // Both iterators must come from the same container, so textKeys() has to return a reference to
  // one list rather than a fresh copy per call; the same holds for pluralKeys().
  const QSet<QString> texts(AppTexts::textKeys().begin(), AppTexts::textKeys().end());
  const QSet<QString> plurals(AppTexts::pluralKeys().begin(), AppTexts::pluralKeys().end());
  // Subtracting in each direction separately tells a source key that nothing reads from an
  // accessor that has no text.
  EXPECT_EQ(keySet(en->texts) - texts, QSet<QString>()) << "in the source, no accessor";
  EXPECT_EQ(texts - keySet(en->texts), QSet<QString>()) << "an accessor, not in the source";
  EXPECT_EQ(keySet(en->plurals), plurals);
}

// The parameter is the locale under test. The suite is instantiated from allAppLocales(), so a
// language added there is held to all of these tests.
class EveryLanguage : public ::testing::TestWithParam<AppLocale> {};

TEST_P(EveryLanguage, HasTheKeySetOfEnglish) {
  const auto en = shipped(AppLocale::en);
  const auto part = shipped(GetParam());
  ASSERT_TRUE(en && part);
  EXPECT_EQ(keySet(part->texts) - keySet(en->texts), QSet<QString>()) << "keys English does not have";
  EXPECT_EQ(keySet(en->texts) - keySet(part->texts), QSet<QString>()) << "keys missing";
  EXPECT_EQ(keySet(part->plurals), keySet(en->plurals));
  // Equal key sets do not rule out blank translations, so each value is checked as well; one made
  // only of spaces counts as blank.
  for (auto it = part->texts.begin(); it != part->texts.end(); ++it) {
    EXPECT_FALSE(it.value().trimmed().isEmpty()) << it.key().toStdString();
  }
}

TEST_P(EveryLanguage, PluralTextsDefineTheLanguagesForms) {
  const auto part = shipped(GetParam());
  ASSERT_TRUE(part);
  for (auto it = part->plurals.begin(); it != part->plurals.end(); ++it) {
    // Comparing whole lists rejects a surplus form as well as a missing one.
    EXPECT_EQ(it.value().categories(), expectedForms(GetParam())) << it.key().toStdString();
  }
}

TEST_P(EveryLanguage, PlaceholdersAreTheOnesTheCodeFillsIn) {
  const auto part = shipped(GetParam());
  ASSERT_TRUE(part);
  // Matches from an opening brace to the nearest closing one, so a misspelt or translated
  // parameter name is found too, and so is an empty "{}".
  static const QRegularExpression placeholder(QStringLiteral("\\{[^}]*\\}"));
  for (auto it = part->texts.begin(); it != part->texts.end(); ++it) {
    // Each occurrence is collected in order, so a parameter written twice gives two entries and
    // fails the comparison with a one-element list.
    const QStringList found = [&] {
      QStringList list;
      for (auto m = placeholder.globalMatch(it.value()); m.hasNext();) list.append(m.next().captured());
      return list;
    }();
    // A text with a parameter needs an entry here; a key without one must contain no braced part.
    // For about.version, "Version: {version}" yields exactly "{version}" and passes.
    static const QHash<QString, QString> parameters{
        {QStringLiteral("about.version"), QStringLiteral("{version}")},
        {QStringLiteral("common.openLinkFailed"), QStringLiteral("{url}")},
        {QStringLiteral("hotkeys.alreadyUsed"), QStringLiteral("{action}")},
    };
    if (parameters.contains(it.key())) {
      EXPECT_EQ(found, QStringList{parameters.value(it.key())}) << it.value().toStdString();
    } else {
      EXPECT_TRUE(found.isEmpty()) << it.key().toStdString() << ": " << it.value().toStdString();
    }
  }
  for (auto it = part->plurals.begin(); it != part->plurals.end(); ++it) {
    for (PC c : it.value().categories()) {
      // The optional can be dereferenced because categories() lists just the forms that are
      // present; the text is copied since the next step alters it.
      QString form = *it.value().get(c);
      // With each "{count}" taken out, any braced part still left is one that a plural text does
      // not support. A form with no count at all passes here and is judged by the next test.
      form.remove(QStringLiteral("{count}"));
      EXPECT_FALSE(form.contains(placeholder)) << it.key().toStdString() << " " << form.toStdString();
    }
  }
}

// A form may leave the number out only where its category holds a single
// number (Arabic "one hour", "two hours"); otherwise "21 hours" in Russian
// would read "1 hour".
TEST_P(EveryLanguage, AFormWithoutTheCountStandsForOneNumberOnly) {
  const auto part = shipped(GetParam());
  ASSERT_TRUE(part);
  const auto samples = icuSamples(GetParam());
  for (auto it = part->plurals.begin(); it != part->plurals.end(); ++it) {
    for (PC c : it.value().categories()) {
      if (it.value().get(c)->contains(QStringLiteral("{count}"))) continue;
      const auto found = samples.find(c);
      // A category no integer falls into counts as zero and passes, since its form is not picked
      // for a whole number in the range. Arabic "one" holds just 1 and may drop the count; Russian
      // "one" holds 90 numbers up to 1000 (1, 21, 31 and so on), so its form must keep it.
      const qsizetype numbers = found == samples.end() ? 0 : found->second.size();
      EXPECT_LE(numbers, 1) << it.key().toStdString() << " " << pluralCategoryName(c).toStdString()
                            << " leaves out the count but stands for " << numbers << " numbers";
    }
  }
}

TEST_P(EveryLanguage, KeepsTheProductNameAndTheLinuxDesktop) {
  const auto en = shipped(AppLocale::en);
  const auto part = shipped(GetParam());
  ASSERT_TRUE(en && part);
  EXPECT_EQ(part->texts.value(QStringLiteral("appName")), QStringLiteral("Quorvane"));
  // English decides which texts must carry the name. The check is for containment, so inflected
  // forms such as the Finnish "Quorvaneen" or the Turkish "Quorvane'e" pass.
  for (auto it = en->texts.begin(); it != en->texts.end(); ++it) {
    if (it.value().contains(QStringLiteral("Quorvane"))) {
      EXPECT_TRUE(part->texts.value(it.key()).contains(QStringLiteral("Quorvane"))) << it.key().toStdString();
    }
  }
  // A missing key gives an empty string, which fails the two shortcut checks instead of passing
  // unnoticed.
  const QString copy = part->texts.value(QStringLiteral("tips.tipCopy"));
  EXPECT_TRUE(copy.contains(QStringLiteral("Ctrl+C")) && copy.contains(QStringLiteral("Ctrl+V"))) << copy.toStdString();
  EXPECT_FALSE(copy.contains(QChar(0x2318))) << "no Command key on Linux";
  const QString availability = part->texts.value(QStringLiteral("about.availability"));
  EXPECT_TRUE(availability.contains(QStringLiteral("Linux"))) << availability.toStdString();
  EXPECT_FALSE(availability.contains(QStringLiteral("Windows")) || availability.contains(QStringLiteral("macOS")));
}

// The language list shows names built into the program; they must be the
// ones each language gives itself.
TEST_P(EveryLanguage, ItsBuiltInSelfNameIsTheOneItGivesItself) {
  const auto part = shipped(GetParam());
  ASSERT_TRUE(part);
  // Two separate copies of the name are compared here, so a change to either one has to be made in
  // the other as well.
  EXPECT_EQ(languageSelfName(GetParam()), part->texts.value(QStringLiteral("tips.languageName")));
}

TEST_P(EveryLanguage, OkStaysOkButInArabic) {
  const auto part = shipped(GetParam());
  ASSERT_TRUE(part);
  const QString expected = GetParam() == AppLocale::ar ? QStringLiteral("موافق") : QStringLiteral("OK");
  EXPECT_EQ(part->texts.value(QStringLiteral("common.ok")), expected);
}

// GoogleTest requires test names to be unique and built from plain identifier characters, hence
// the name generator in place of the raw locale.
INSTANTIATE_TEST_SUITE_P(Sources, EveryLanguage, ::testing::ValuesIn(allAppLocales()),
                         [](const auto& info) { return testing::paramName(info.param).toStdString(); });

// The set merges equal names, so two languages that share one, or two that both lack it, make it
// smaller than the list of locales.
TEST(Sources, EachNamesItsLanguageDifferently) {
  QSet<QString> names;
  for (AppLocale l : allAppLocales()) {
    const auto part = shipped(l);
    ASSERT_TRUE(part);
    names.insert(part->texts.value(QStringLiteral("tips.languageName")));
  }
  EXPECT_EQ(names.size(), allAppLocales().size());
}

struct Pinned {
  AppLocale locale;
  // Key and text are UTF-8 literals and are converted with fromUtf8 when compared, so the source
  // file has to stay in that encoding.
  const char* key;
  const char* text;
};

TEST(Sources, PinnedTexts) {
  const Pinned pinned[] = {
      {AppLocale::fi, "tips.welcome", "Tervetuloa Quorvaneen"},
      {AppLocale::tr, "tips.welcome", "Quorvane'e hoş geldiniz"},
      {AppLocale::tr, "tray.showApp", "Quorvane'i göster"},
      {AppLocale::ja, "about.about", "Quorvaneについて"},
      {AppLocale::id, "tips.tipsLabel", "Tips"},
      {AppLocale::nl, "tips.tipsLabel", "Tips"},
      {AppLocale::sv, "tips.tipsLabel", "Tips"},
      {AppLocale::de, "about.version", "Version: {version}"},
      {AppLocale::sv, "about.version", "Version: {version}"},
      {AppLocale::ru, "settings.system", "Системный"},
  };
  for (const Pinned& p : pinned) {
    const auto part = shipped(p.locale);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->texts.value(QString::fromUtf8(p.key)), QString::fromUtf8(p.text))
        << toString(p.locale).toStdString() << " " << p.key;
  }
  // The theme mode has a key of its own and must not reuse the wording pinned for settings.system
  // above. Only a difference is asked for here; that the key exists is covered by
  // HasTheKeySetOfEnglish.
  EXPECT_NE(shipped(AppLocale::ru)->texts.value(QStringLiteral("settings.themeMode.system")),
            QStringLiteral("Системный"));
  // In these languages the sources use the same word for one file and for several, so the two keys
  // must stay equal when either is edited.
  for (AppLocale l :
       {AppLocale::ja, AppLocale::ko, AppLocale::zhHans, AppLocale::zhHant, AppLocale::it, AppLocale::id}) {
    const auto part = shipped(l);
    EXPECT_EQ(part->texts.value(QStringLiteral("history.file")), part->texts.value(QStringLiteral("history.files")))
        << toString(l).toStdString();
  }
}

// The forms of the hours key, as the sources give them.
TEST(Sources, HoursForms) {
  struct Row {
    AppLocale locale;
    PC category;
    const char* form;
  };
  // The rows are literal source forms, before the count is filled in. In Russian, 5 picks "many"
  // and reads "5 часов", while 22 picks "few" and reads "22 часа"; "other" is written although no
  // whole number selects it. Arabic "one" and "two" are the rows without a count, as each stands
  // for a single number.
  const Row rows[] = {
      {AppLocale::ar, PC::zero, "{count} ساعة"},
      {AppLocale::ar, PC::one, "ساعة واحدة"},
      {AppLocale::ar, PC::two, "ساعتان"},
      {AppLocale::ar, PC::few, "{count} ساعات"},
      {AppLocale::ar, PC::many, "{count} ساعة"},
      {AppLocale::ar, PC::other, "{count} ساعة"},
      {AppLocale::cs, PC::one, "{count} hodina"},
      {AppLocale::cs, PC::few, "{count} hodiny"},
      {AppLocale::cs, PC::other, "{count} hodin"},
      {AppLocale::de, PC::one, "{count} Stunde"},
      {AppLocale::de, PC::other, "{count} Stunden"},
      {AppLocale::ja, PC::one, "{count}時間"},
      {AppLocale::ja, PC::other, "{count}時間"},
      {AppLocale::ko, PC::one, "{count}시간"},
      {AppLocale::ko, PC::other, "{count}시간"},
      {AppLocale::pl, PC::one, "{count} godzina"},
      {AppLocale::pl, PC::few, "{count} godziny"},
      {AppLocale::pl, PC::many, "{count} godzin"},
      {AppLocale::pl, PC::other, "{count} godziny"},
      {AppLocale::ro, PC::one, "{count} oră"},
      {AppLocale::ro, PC::few, "{count} ore"},
      {AppLocale::ro, PC::other, "{count} de ore"},
      {AppLocale::ru, PC::one, "{count} час"},
      {AppLocale::ru, PC::few, "{count} часа"},
      {AppLocale::ru, PC::many, "{count} часов"},
      {AppLocale::ru, PC::other, "{count} часа"},
      {AppLocale::zhHans, PC::one, "{count} 小时"},
      {AppLocale::zhHans, PC::other, "{count} 小时"},
  };
  for (const Row& r : rows) {
    const auto part = shipped(r.locale);
    ASSERT_TRUE(part);
    // An unknown key yields a PluralForms with no forms, and the lookup below then falls back to
    // an empty string. No row expects an empty form, so a missing key or category shows up as a
    // plain mismatch.
    const PluralForms forms = part->plurals.value(QStringLiteral("timeAgo.hours"));
    EXPECT_EQ(forms.get(r.category).value_or(QString()), QString::fromUtf8(r.form))
        << toString(r.locale).toStdString() << " " << pluralCategoryName(r.category).toStdString();
  }
}

}  // namespace
}  // namespace quorvane
