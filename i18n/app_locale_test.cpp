// The 22 interface languages: their order, names and tags, and which of them
// a language tag from the preference or the device selects.

#include "i18n/app_locale.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(AppLocale, OrderNamesAndTags) {
  QStringList names, tags;
  for (AppLocale l : allAppLocales()) {
    names.append(toString(l));
    tags.append(languageTag(l));
  }
  EXPECT_EQ(tags.join(QLatin1Char(' ')),
            QStringLiteral("en ar cs de el es fi fr id it ja ko nl pl pt ro ru sv tr uk zh-Hans zh-Hant"));
  EXPECT_EQ(names.first(), QStringLiteral("AppLocale.en"));
  EXPECT_EQ(names.last(), QStringLiteral("AppLocale.zhHant"));
  EXPECT_EQ(languageCode(AppLocale::zhHant), QStringLiteral("zh"));
  EXPECT_EQ(scriptCode(AppLocale::zhHans), QStringLiteral("Hans"));
  EXPECT_EQ(scriptCode(AppLocale::de), std::nullopt);
  for (AppLocale l : allAppLocales()) {
    EXPECT_EQ(countryCode(l), std::nullopt);
    EXPECT_EQ(appLocaleFromExactTag(languageTag(l)), l);
    EXPECT_EQ(matchAppLocale(languageTag(l)), l) << "a stored tag reads back as itself";
  }
}

TEST(AppLocale, MatchingATag) {
  struct Case {
    const char* tag;
    std::optional<AppLocale> match;
  };
  const Case cases[] = {
      {"zh-Hant", AppLocale::zhHant},
      {"zh-Hans", AppLocale::zhHans},
      {"zh-TW", AppLocale::zhHant},
      {"zh-HK", AppLocale::zhHant},
      {"zh-MO", AppLocale::zhHant},
      {"zh_TW.UTF-8", AppLocale::zhHant},
      {"zh-Hant-CN", AppLocale::zhHant},  // the script says more than the country
      {"zh-Hans-TW", AppLocale::zhHans},
      {"zh", AppLocale::zhHans},
      {"zh-CN", AppLocale::zhHans},
      {"zh-SG", AppLocale::zhHans},
      {"zh-Latn", AppLocale::zhHans},  // no Chinese of ours in that script: same language first
      {"pt-BR", AppLocale::pt},
      {"pt_PT", AppLocale::pt},
      {"de_DE.UTF-8@euro", AppLocale::de},
      {"en-US", AppLocale::en},
      {"sv-FI", AppLocale::sv},
      {"in", AppLocale::id},  // the old code for Indonesian
      {" ru ", AppLocale::ru},
      {"sr", std::nullopt},
      {"sr-Latn-RS", std::nullopt},
      {"nb-NO", std::nullopt},
      {"", std::nullopt},
      {"C", std::nullopt},
      {"!!garbage", std::nullopt},
      {"123", std::nullopt},
      {"und", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchAppLocale(QString::fromUtf8(c.tag)), c.match) << '"' << c.tag << '"';
  }
}

// What the stored preference selects is what the settings screen shows:
// a tag none of ours matches is English, not "follow the device".
TEST(AppLocale, StoredTag) {
  EXPECT_EQ(appLocaleForStoredTag(std::nullopt), std::nullopt);
  EXPECT_EQ(appLocaleForStoredTag(QStringLiteral("zh-Hant")), AppLocale::zhHant);
  EXPECT_EQ(appLocaleForStoredTag(QStringLiteral("sr")), AppLocale::en);
  EXPECT_EQ(appLocaleForStoredTag(QStringLiteral("%%%")), AppLocale::en);
  EXPECT_EQ(appLocaleForStoredTag(QString()), AppLocale::en);
}

TEST(AppLocale, SupportedUiLocales) {
  const QList<QLocale> locales = supportedUiLocales();
  ASSERT_EQ(locales.size(), allAppLocales().size());
  EXPECT_EQ(locales[0].language(), QLocale::English);
  EXPECT_EQ(locales[3].language(), QLocale::German);
  EXPECT_EQ(locales[20].language(), QLocale::Chinese);
  EXPECT_EQ(locales[20].script(), QLocale::SimplifiedHanScript);
  EXPECT_EQ(locales[21].script(), QLocale::TraditionalHanScript);
  EXPECT_EQ(locales[1].textDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace quorvane
