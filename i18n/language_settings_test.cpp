// The language settings of the process: loading tables, the start-up order,
// choosing the current language, and the tables' groups and texts.

#include "i18n/language_settings.h"
#include "i18n/i18n_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace quorvane {
namespace {

// Takes the first argument of each recorded signal, in the order of emission. It fits both signals
// of LanguageSettings, as each carries one AppLocale.
QList<AppLocale> spied(const QSignalSpy& spy) {
  QList<AppLocale> out;
  for (const QList<QVariant>& args : spy) out.append(args.at(0).value<AppLocale>());
  return out;
}

TEST(LanguageSettings, StartsWithEnglishOnly) {
  LanguageSettings settings;
  EXPECT_EQ(settings.loadedLanguages(), QList<AppLocale>{AppLocale::en});
  EXPECT_EQ(settings.currentLanguage(), AppLocale::en);
  EXPECT_EQ(settings.currentTexts()->locale(), AppLocale::en);
  EXPECT_EQ(settings.buildAppTexts(AppLocale::en)->common().cancel(), QStringLiteral("Cancel"));
  // buildAppTexts throws for a language without a part; falling back to English is left to
  // currentTexts.
  EXPECT_THROW(settings.buildAppTexts(AppLocale::de), LanguageNotLoadedError);
}

TEST(LanguageSettings, StartUpLoadsAllButGermanInListOrderWithoutHoldingTheLoop) {
  LanguageSettings settings;
  // Pins the device language, so the result does not depend on the machine the test runs on. It
  // matches English, which is loaded already.
  settings.setDeviceLanguageSource([] { return QStringLiteral("en-US"); });
  testing::run(settings.initLocaleFromPreference(std::nullopt));

  QSignalSpy finished(&settings, &LanguageSettings::loadFinished);
  QCoro::Task<void> startup = settings.loadLanguagesAtStartup();
  // The task has run only to its first suspension, the zero-length sleep in loadAtStartup, so no
  // source has been read yet.
  EXPECT_EQ(settings.loadedLanguages(), QList<AppLocale>{AppLocale::en}) << "loading waits for the loop";
  testing::run(std::move(startup));

  QList<AppLocale> expected = allAppLocales();
  expected.removeAll(AppLocale::de);
  EXPECT_EQ(settings.loadedLanguages(), expected);
  expected.removeAll(AppLocale::en);
  // The signals come in list order because loadLanguagesAtStartup awaits each load before it
  // begins the next.
  EXPECT_EQ(spied(finished), expected);
  EXPECT_FALSE(settings.isLoaded(AppLocale::de));
  EXPECT_THROW(settings.buildAppTexts(AppLocale::de), LanguageNotLoadedError);

  // A language loaded at start reads the same by every way in.
  EXPECT_EQ(settings.languageSelfName(AppLocale::ru), QStringLiteral("Русский"));
  // French is still raw bytes at this point; buildAppTexts has it parsed through tableOf instead
  // of throwing.
  EXPECT_EQ(settings.buildAppTexts(AppLocale::fr)->common().cancel(), QStringLiteral("Annuler"));
  QSignalSpy changed(&settings, &LanguageSettings::languageChanged);
  testing::run(settings.setLanguage(AppLocale::uk));
  EXPECT_EQ(spied(changed), QList<AppLocale>{AppLocale::uk});
  EXPECT_EQ(settings.currentTexts()->locale(), AppLocale::uk);
  // Ukrainian puts 21 in the category one and 22 in few. The zero/one/other rule would answer
  // other for both, so these two lines show that the ICU resolver stored at start-up reached the
  // table.
  EXPECT_EQ(settings.currentTexts()->timeAgo().hours(21), QStringLiteral("21 година"));
  EXPECT_EQ(settings.currentTexts()->timeAgo().hours(22), QStringLiteral("22 години"));
  // Ukrainian was chosen after start-up but found loaded, and parsing in tableOf emits no
  // loadFinished, so the count has not moved.
  EXPECT_EQ(finished.count(), expected.count()) << "nothing is loaded twice";

  // German on first use.
  testing::run(settings.setLanguage(AppLocale::de));
  // German had no entry of any kind before, so this choice took the full path of reading, parsing
  // and building in loadLanguage.
  EXPECT_TRUE(settings.isLoaded(AppLocale::de));
  EXPECT_EQ(settings.currentTexts()->common().cancel(), QStringLiteral("Abbrechen"));
}

TEST(LanguageSettings, ALoadUnderWayIsAwaitedNotRepeated) {
  LanguageSettings settings;
  QSignalSpy finished(&settings, &LanguageSettings::loadFinished);
  QCoro::Task<void> first = settings.loadLanguage(AppLocale::fr);
  // The first call is suspended in its sleep, with French entered in loading_.
  EXPECT_TRUE(settings.isLoading(AppLocale::fr));
  // Finds that entry and waits for loadFinished instead of reading the source. Running this task
  // alone also turns the loop for the first one, which is how the load gets done.
  QCoro::Task<void> second = settings.loadLanguage(AppLocale::fr);
  testing::run(std::move(second));
  EXPECT_TRUE(settings.isLoaded(AppLocale::fr)) << "the second load returns once the first is done";
  testing::run(std::move(first));
  // One signal for two calls: only the call that did the loading emits it.
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(settings.isLoading(AppLocale::fr));
}

TEST(LanguageSettings, SetLanguageMakesItCurrentAndTellsTheListeners) {
  LanguageSettings settings;
  QSignalSpy changed(&settings, &LanguageSettings::languageChanged);
  testing::run(settings.setLanguage(AppLocale::ru));
  EXPECT_EQ(spied(changed), QList<AppLocale>{AppLocale::ru});
  EXPECT_EQ(settings.currentTexts()->locale(), AppLocale::ru);
  // setLanguage passes no resolver, unlike the start-up load, so these two lines check the plural
  // choice of a table built with an empty one: 1 and 2 must take different Russian forms.
  EXPECT_EQ(settings.currentTexts()->timeAgo().hours(1), QStringLiteral("1 час"));
  EXPECT_EQ(settings.currentTexts()->timeAgo().hours(2), QStringLiteral("2 часа"));
  EXPECT_EQ(settings.selectedLanguage(), AppLocale::ru);
  EXPECT_FALSE(settings.followsDevice());
  // A default-constructed QLocale reflects the QLocale::setDefault call in makeCurrent. That
  // setting belongs to the process and outlasts this settings object.
  EXPECT_EQ(QLocale().language(), QLocale::Russian);
}

TEST(LanguageSettings, TheLastChoiceWinsWhenAnEarlierOneIsStillLoading) {
  LanguageSettings settings;
  // Loaded ahead, so that choosing French below has nothing to wait for and can overtake German.
  testing::run(settings.loadLanguage(AppLocale::fr));
  QSignalSpy changed(&settings, &LanguageSettings::languageChanged);
  QCoro::Task<void> slow = settings.setLanguage(AppLocale::de);  // must load first
  QCoro::Task<void> quick = settings.setLanguage(AppLocale::fr);
  testing::run(std::move(quick));
  testing::run(std::move(slow));
  // German's load still ends while its task is run, but its choice number is out of date by then,
  // so French stays current.
  EXPECT_EQ(settings.currentLanguage(), AppLocale::fr);
  // The spy must hold French alone: an overtaken choice is not announced, not even briefly.
  EXPECT_EQ(spied(changed), QList<AppLocale>{AppLocale::fr});
}

// The stored preference chooses the language; the settings screen reads the
// choice back from selectedLanguage().
TEST(LanguageSettings, ChoosingFromThePreference) {
  struct Case {
    std::optional<QString> stored;
    const char* device;
    AppLocale current;
    bool followsDevice;
  };
  // Rows without a stored tag follow the device, whose tag may also come in the form
  // "ru_RU.UTF-8". For "sr-RS" nothing matches: English becomes current, yet the settings still
  // follow the device. Rows with a stored tag must ignore "de-DE", even when the tag matches
  // nothing.
  const Case cases[] = {
      {std::nullopt, "ru_RU.UTF-8", AppLocale::ru, true},
      {std::nullopt, "zh-TW", AppLocale::zhHant, true},
      {std::nullopt, "sr-RS", AppLocale::en, true},
      {QStringLiteral("zh-Hant"), "de-DE", AppLocale::zhHant, false},
      {QStringLiteral("pt-BR"), "de-DE", AppLocale::pt, false},
      {QStringLiteral("sr"), "de-DE", AppLocale::en, false},
      {QStringLiteral("not a tag"), "de-DE", AppLocale::en, false},
      {QString(), "de-DE", AppLocale::en, false},
  };
  for (const Case& c : cases) {
    // New settings for each row, so that no loaded table or earlier choice carries over.
    LanguageSettings settings;
    const QString device = QString::fromUtf8(c.device);
    // The string is captured by value because the settings keep the function and call it later.
    settings.setDeviceLanguageSource([device] { return device; });
    testing::run(settings.initLocaleFromPreference(c.stored));
    const std::string label = c.stored.value_or(QStringLiteral("<none>")).toStdString() + " / " + c.device;
    EXPECT_EQ(settings.currentLanguage(), c.current) << label;
    EXPECT_EQ(settings.currentTexts()->locale(), c.current) << label;
    EXPECT_EQ(settings.followsDevice(), c.followsDevice) << label;
    EXPECT_EQ(settings.selectedLanguage(), c.followsDevice ? std::nullopt : std::optional(c.current)) << label;
    // appLocaleForStoredTag works from the stored tag alone, so both ways of reading the
    // preference must agree in every row.
    EXPECT_EQ(settings.selectedLanguage(), appLocaleForStoredTag(c.stored)) << label;
  }
}

TEST(LanguageSettings, SelfNamesNeedNoLoad) {
  LanguageSettings settings;
  EXPECT_EQ(settings.languageSelfName(AppLocale::de), QStringLiteral("Deutsch"));
  EXPECT_EQ(settings.languageSelfName(AppLocale::en), QStringLiteral("English"));
  // Asking for "Deutsch" read the German source, but only the name was kept, so the language must
  // not count as loaded.
  EXPECT_FALSE(settings.isLoaded(AppLocale::de));
}

// Sources under a folder of the test's own: English as shipped, others broken.
class BrokenSources : public ::testing::Test {
 protected:
  // The folders must match the path translationAssetName gives. English is written first because
  // the LanguageSettings constructor reads it; without it the fallback texts would be missing.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("assets/i18n")));
    write(AppLocale::en, testing::shippedBytes(AppLocale::en));
  }
  // Overwrites an earlier source of the same language. The file is closed when f goes out of
  // scope, so the bytes are in place before a test reads them. A failed ASSERT leaves only this
  // helper, not the calling test.
  void write(AppLocale l, const QByteArray& bytes) {
    QFile f(dir_.path() + QLatin1Char('/') + translationAssetName(l));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // QV_TEST_ROOT, when set, chooses the parent folder. QTemporaryDir replaces the XXXXXX with a
  // unique suffix and removes the folder when the fixture is destroyed.
  QTemporaryDir dir_{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + QStringLiteral("/i18n-XXXXXX")};
};

TEST_F(BrokenSources, ALanguageThatCannotBeReadStaysUnloadedAndEnglishIsShown) {
  write(AppLocale::fr, "{\"common\": {\"ok\": \"OK\",");         // cut short
  write(AppLocale::es, "{\"common\": {\"ok\": 42}}");            // not a text
  write(AppLocale::it, "{\"common\": {\"ok\": \"\xff\xfe\"}}");  // not UTF-8
  // no file for de at all
  LanguageSettings settings(dir_.path());
  for (AppLocale l : {AppLocale::fr, AppLocale::es, AppLocale::it, AppLocale::de}) {
    testing::run(settings.setLanguage(l));
    EXPECT_FALSE(settings.isLoaded(l)) << toString(l).toStdString();
    // The choice stands although the load failed: loadLanguage logs the error and returns
    // normally, so makeCurrent carries on.
    EXPECT_EQ(settings.currentLanguage(), l);
    EXPECT_EQ(settings.currentTexts()->locale(), AppLocale::en) << "falls back to English";
    EXPECT_EQ(settings.currentTexts()->common().cancel(), QStringLiteral("Cancel"));
    // No table exists, so the name is looked for in the source itself, which fails for the same
    // reason as the load.
    EXPECT_EQ(settings.languageSelfName(l), std::nullopt);
  }
}

TEST_F(BrokenSources, AKeyALanguageLacksReadsInEnglish) {
  write(AppLocale::nl,
        R"({"common": {"ok": "Oké"}, "timeAgo": {"hours": {"one": "{count} uur", "other": "{count} uur"}}})");
  LanguageSettings settings(dir_.path());
  testing::run(settings.loadLanguage(AppLocale::nl));
  const auto nl = settings.loadedTable(AppLocale::nl);
  // loadedTable gives null for a language that failed to load; stopping here keeps the lines below
  // from dereferencing it.
  ASSERT_TRUE(nl);
  EXPECT_EQ(nl->common().ok(), QStringLiteral("Oké"));
  // The Dutch source has neither "common.cancel" nor "timeAgo.days", so both come from the English
  // part that buildAppTexts hands to each table.
  EXPECT_EQ(nl->common().cancel(), QStringLiteral("Cancel"));
  EXPECT_EQ(nl->timeAgo().hours(3), QStringLiteral("3 uur"));
  EXPECT_EQ(nl->timeAgo().days(3), QStringLiteral("3 days"));
}

TEST(AppTexts, GroupsAreMadeOnceAndTextsTakeTheirArguments) {
  LanguageSettings settings;
  const auto en = settings.currentTexts();
  // Comparing addresses, not texts, shows that repeated calls return the same group object instead
  // of making a new one.
  EXPECT_EQ(&en->root(), en.get());
  EXPECT_EQ(&en->settings().side(), &en->settings().side());
  EXPECT_EQ(&en->history(), &en->history());
  EXPECT_EQ(&en->settings().encryption(), &en->settings().encryption());
  EXPECT_EQ(en->settings().side().left(), QStringLiteral("Left"));
  // The trailing underscore is needed because default, like delete below, is a C++ keyword.
  EXPECT_EQ(en->settings().colorChoice().default_(), QStringLiteral("Default"));
  EXPECT_EQ(en->history().delete_(), QStringLiteral("Delete"));
  EXPECT_EQ(en->about().version(QStringLiteral("1.2.3")), QStringLiteral("Version: 1.2.3"));
  EXPECT_EQ(en->timeAgo().hours(1), QStringLiteral("1 hour"));
  EXPECT_EQ(en->timeAgo().hours(5), QStringLiteral("5 hours"));
  // Zero takes the plural in English, so it must not share the form of 1.
  EXPECT_EQ(en->timeAgo().hours(0), QStringLiteral("0 hours"));
  EXPECT_EQ(en->emptyList().noFavorites(), QStringLiteral("No favorites yet"));

  testing::run(settings.loadLanguage(AppLocale::ja));
  const auto ja = settings.loadedTable(AppLocale::ja);
  // Japanese does not tell singular from plural, so one form serves every count.
  EXPECT_EQ(ja->timeAgo().hours(5), QStringLiteral("5時間"));
  EXPECT_EQ(ja->appName(), QStringLiteral("Quorvane"));

  // Plural overrides are keyed by form, with the category after the text's key. This table is only
  // returned, not put into the settings, so the shared English table keeps its own texts.
  const auto overridden =
      settings.buildAppTexts(AppLocale::en, {},
                             {{QStringLiteral("about.version"), QStringLiteral("v")},
                              {QStringLiteral("timeAgo.hours.other"), QStringLiteral("{count} h")}});
  EXPECT_EQ(overridden->about().version(QStringLiteral("2")), QStringLiteral("v2")) << "no placeholder: appended";
  EXPECT_EQ(overridden->timeAgo().hours(4), QStringLiteral("4 h"));
}

}  // namespace
}  // namespace quorvane
