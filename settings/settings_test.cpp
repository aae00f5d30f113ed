/*
 * Checks how settings get from the preferences file into a SettingsState and back, and then the
 * state and hot-key values on their own. The file tests mostly write through one store and read
 * through another opened on the same path, so they see what reached the disk and not what a store
 * holds in memory. Keys and values are spelled out as literals, so a changed key name or stored
 * form, which would lose the settings users already have, makes a test fail.
 */
#include "settings/settings_preferences.h"

#include <QDir>
#include <QTemporaryDir>

#include "platform/testing/qt_test_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quorvane {
namespace {

// The stored form of the default hot keys, compared as whole text: the order of the members, the
// spacing and the order of the modifiers all count. The codes are decimal, so 0x70006 appears as
// 458758 and 0x70019 as 458777.
const QString kShowMainText = R"({"usageCode":458758,"modifiers":["meta","shift"]})";
const QString kPastePreviousText = R"({"usageCode":458777,"modifiers":["meta","shift"]})";
const QString kPasteSequentialText = R"({"usageCode":458777,"modifiers":["meta","alt"]})";

class SettingsTest : public ::testing::Test {
 protected:
  // Opens the same file anew on each call, so a second call sees only what was saved. Returns null
  // after a failed open.
  std::unique_ptr<PreferencesStore> open() {
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(dir.path() + "/preferences.json");
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
    // functions that return void.
    EXPECT_TRUE(opened.ok()) << opened.error().message.toStdString();
    std::unique_ptr<PreferencesStore> store = opened ? std::move(*opened) : nullptr;
    return store;
  }
  QTemporaryDir dir{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/settings-XXXXXX"};
};

TEST_F(SettingsTest, FreshInstallGetsVersionEncryptionAndTheThreeHotKeys) {
  // The store is a temporary that is gone at the end of this statement, so the next open starts
  // from the file alone.
  ASSERT_TRUE(writeMissingDefaults(*open()));
  auto store = open();
  EXPECT_EQ(store->getInt("version"), 1);
  EXPECT_EQ(store->getBool("history_encryption"), true);
  EXPECT_EQ(store->getString("show_hotkey_main"), kShowMainText);
  EXPECT_EQ(store->getString("paste_previous_hotkey"), kPastePreviousText);
  EXPECT_EQ(store->getString("paste_sequential_hotkey"), kPasteSequentialText);
  // Five keys are the version, the encryption and the three hot keys. Every other setting stays
  // absent, and the reader supplies its default.
  EXPECT_EQ(store->keys().size(), 5);
}

// A key that is present stays as it is, whatever its value or type; only absent keys are filled
// in.
TEST_F(SettingsTest, DefaultsNeverTouchPresentValues) {
  {
    // The inner block closes this store before the file is opened again for the checks.
    auto store = open();
    ASSERT_TRUE(store->setBool("history_encryption", false));
    ASSERT_TRUE(store->setString("version", "odd"));  // even of another type
    ASSERT_TRUE(store->setString("show_hotkey_main", "{}"));
    ASSERT_TRUE(writeMissingDefaults(*store));
  }
  auto store = open();
  EXPECT_EQ(store->getBool("history_encryption"), false);
  EXPECT_EQ(store->getString("version"), "odd");
  EXPECT_EQ(store->getString("show_hotkey_main"), "{}");
  // This key was absent, which shows that values already present do not stop the others from being
  // filled in.
  EXPECT_EQ(store->getString("paste_previous_hotkey"), kPastePreviousText);
}

TEST_F(SettingsTest, EmptyStoreReadsTheTableDefaults) {
  const SettingsState s = readSettings(*open(), "en");
  // Ties the reader's defaults to those of the struct. The literal checks that follow fix the
  // values themselves, since otherwise both could change together unnoticed.
  EXPECT_EQ(s, SettingsState{});
  EXPECT_EQ(s.themeMode, ThemeMode::System);
  EXPECT_EQ(s.primaryColor, std::nullopt);
  EXPECT_EQ(s.locale, std::nullopt);
  EXPECT_EQ(s.historyDepth, 200);
  EXPECT_TRUE(s.historyEncryption);
  EXPECT_FALSE(s.autostart);
  EXPECT_TRUE(s.showNotifications);
  EXPECT_FALSE(s.notificationSound || s.preserveFormatting || s.ignoreImages || s.ignoreFiles || s.keepOnTop);
  EXPECT_TRUE(s.edgeTrigger && s.slideAnimation && s.windowOnRight);
  EXPECT_EQ(s.showHotkeyMain, kShowMainText);
  EXPECT_EQ(s.pastePreviousHotkey, kPastePreviousText);
  EXPECT_EQ(s.pasteSequentialHotkey, kPasteSequentialText);
}

// One stored value each; every other field keeps its default.
TEST_F(SettingsTest, StoredValuesAndTheirFallbacks) {
  using Write = std::function<Result<void>(PreferencesStore&)>;
  // `language` is the device language handed to readSettings. It matters for the rows without a
  // usable window side.
  struct Case {
    const char* what;
    Write write;
    QString language;
    SettingsState expected;
  };
  const SettingsState d;
  // A value of the wrong type gives the default and is not converted: the real 500.0 does not
  // become 500, nor the integer 0 false. Colours outside 32 bits are dropped, not cut down. Locale
  // tags are matched to a known one, so "pt-BR" gives "pt" and "zh-TW" gives "zh-Hant". Without a
  // stored bool for the side, the right-to-left languages put the window on the left. Hot-key text
  // is taken over unparsed, even "not json".
  const std::vector<Case> cases = {
      {"theme blue", [](auto& p) { return p.setString("theme_mode", "blue"); }, "en", d},
      {"theme dark", [](auto& p) { return p.setString("theme_mode", "dark"); }, "en",
       d.copyWith({.themeMode = ThemeMode::Dark})},
      {"theme light", [](auto& p) { return p.setString("theme_mode", "light"); }, "en",
       d.copyWith({.themeMode = ThemeMode::Light})},
      {"theme as int", [](auto& p) { return p.setInt("theme_mode", 2); }, "en", d},
      {"depth as text", [](auto& p) { return p.setString("history_depth", "500"); }, "en", d},
      {"depth as real", [](auto& p) { return p.setDouble("history_depth", 500.0); }, "en", d},
      {"depth", [](auto& p) { return p.setInt("history_depth", 500); }, "en", d.copyWith({.historyDepth = 500})},
      {"encryption as int", [](auto& p) { return p.setInt("history_encryption", 0); }, "en", d},
      {"encryption off", [](auto& p) { return p.setBool("history_encryption", false); }, "en",
       d.copyWith({.historyEncryption = false})},
      {"colour", [](auto& p) { return p.setInt("primary_color", 0xFF2196F3LL); }, "en",
       d.copyWith({.primaryColor = 0xFF2196F3u})},
      {"colour as text", [](auto& p) { return p.setString("primary_color", "0xFF2196F3"); }, "en", d},
      {"colour beyond 32 bits", [](auto& p) { return p.setInt("primary_color", 0x1FF2196F3LL); }, "en", d},
      {"colour negative", [](auto& p) { return p.setInt("primary_color", -1); }, "en", d},
      {"locale", [](auto& p) { return p.setString("locale", "zh-Hant"); }, "en",
       d.copyWith({.locale = QString("zh-Hant")})},
      {"locale unknown", [](auto& p) { return p.setString("locale", "xx"); }, "en",
       d.copyWith({.locale = QString("en")})},
      {"locale wrong case", [](auto& p) { return p.setString("locale", "DE"); }, "en",
       d.copyWith({.locale = QString("de")})},
      {"locale with a region", [](auto& p) { return p.setString("locale", "pt-BR"); }, "en",
       d.copyWith({.locale = QString("pt")})},
      {"locale of Taiwan", [](auto& p) { return p.setString("locale", "zh-TW"); }, "en",
       d.copyWith({.locale = QString("zh-Hant")})},
      {"Hebrew, no side", [](auto&) -> Result<void> { return {}; }, "he", d.copyWith({.windowOnRight = false})},
      {"Arabic, no side", [](auto&) -> Result<void> { return {}; }, "ar", d.copyWith({.windowOnRight = false})},
      {"Persian, no side", [](auto&) -> Result<void> { return {}; }, "fa", d.copyWith({.windowOnRight = false})},
      {"Urdu, no side", [](auto&) -> Result<void> { return {}; }, "ur", d.copyWith({.windowOnRight = false})},
      {"German, no side", [](auto&) -> Result<void> { return {}; }, "de", d},
      {"Hebrew, side right", [](auto& p) { return p.setBool("window_side", true); }, "he", d},
      {"Hebrew, side as text", [](auto& p) { return p.setString("window_side", "true"); }, "he",
       d.copyWith({.windowOnRight = false})},
      {"hot key text", [](auto& p) { return p.setString("show_hotkey_main", "not json"); }, "en",
       d.copyWith({.showHotkeyMain = QString("not json")})},
      {"hot key as int", [](auto& p) { return p.setInt("paste_previous_hotkey", 5); }, "en", d},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A directory per row, so that no row sees a value stored by another. The stores are declared
    // after it and are closed before it is removed.
    QTemporaryDir caseDir(dir.path() + "/case-XXXXXX");
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(caseDir.path() + "/preferences.json");
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    std::unique_ptr<PreferencesStore> store = std::move(*opened);
    ASSERT_TRUE(c.write(*store).ok());
    // Opened while the first store is still alive, so the write must have reached the file when
    // the setter returned, not when the store closes.
    std::unique_ptr<PreferencesStore> fresh = PreferencesStore::open(caseDir.path() + "/preferences.json").value();
    EXPECT_EQ(readSettings(*fresh, c.language), c.expected)
        << readSettings(*fresh, c.language).toString().toStdString();
  }
}

TEST_F(SettingsTest, WriteThenFreshReadRoundTripsEveryField) {
  // Designated initialisers have to follow the order in which the struct declares its fields. The
  // colour has its top bit set, so a path through a signed 32-bit number would show as a changed
  // value.
  const SettingsState changed{
      .themeMode = ThemeMode::Dark,
      .primaryColor = 0x80123456u,
      .locale = QString("pt"),
      .historyDepth = 10000,
      .historyEncryption = false,
      .autostart = true,
      .showNotifications = false,
      .notificationSound = true,
      .preserveFormatting = true,
      .ignoreImages = true,
      .ignoreFiles = true,
      .keepOnTop = true,
      .edgeTrigger = false,
      .slideAnimation = false,
      .windowOnRight = false,
      .showHotkeyMain = R"({"usageCode":458756,"modifiers":["control"]})",
      .pastePreviousHotkey = R"({"usageCode":458757,"modifiers":[]})",
      .pasteSequentialHotkey = R"({"usageCode":458758,"modifiers":["fn","capsLock"]})",
  };
  // Every field differs from its default, so a field the writer forgets fails here.
  const QVariantMap changedMap = changed.toMap(), defaultMap = SettingsState{}.toMap();
  // Guards the test itself: a field left at its default here would pass the round trip even if it
  // were never written.
  for (const QString& field : changedMap.keys()) EXPECT_NE(changedMap[field], defaultMap[field]) << field.toStdString();

  ASSERT_TRUE(writeSettings(*open(), changed));
  // With "en" the window side would default to the right, so the false that is expected can only
  // come from the file.
  EXPECT_EQ(readSettings(*open(), "en"), changed);

  // Back to none: the colour and the language are removed, not stored empty.
  const SettingsState cleared =
      changed.copyWith({.primaryColor = std::optional<quint32>{}, .locale = std::optional<QString>{}});
  // Written over the file that still holds the colour and the locale, so the writer has to remove
  // the two keys; merely skipping them would leave the old values.
  ASSERT_TRUE(writeSettings(*open(), cleared));
  auto store = open();
  EXPECT_FALSE(store->contains("primary_color"));
  EXPECT_FALSE(store->contains("locale"));
  EXPECT_EQ(readSettings(*store, "en"), cleared);
}

TEST(SettingsState, CopyChangesOnlyTheGivenFields) {
  const SettingsState base = SettingsState{}.copyWith({.primaryColor = 0xFF00FF00u, .locale = QString("fr")});
  EXPECT_EQ(base.primaryColor, 0xFF00FF00u);
  EXPECT_EQ(base.locale, "fr");

  // No member set gives an equal copy.
  EXPECT_EQ(base.copyWith({}), base);
  const SettingsState deeper = base.copyWith({.historyDepth = 50});
  EXPECT_NE(deeper, base);
  EXPECT_EQ(deeper.historyDepth, 50);
  // Putting the depth back gives the first state again, which proves that changing it touched no
  // other field.
  EXPECT_EQ(deeper.copyWith({.historyDepth = base.historyDepth}), base);

  // Clearing one of the two fields that may be none must leave the other alone. This is tried both
  // ways, as their empty and unset forms are easy to mix up.
  const SettingsState noColour = base.copyWith({.primaryColor = std::optional<quint32>{}});
  EXPECT_EQ(noColour.primaryColor, std::nullopt);
  EXPECT_EQ(noColour.locale, "fr");
  const SettingsState noLocale = base.copyWith({.locale = std::optional<QString>{}});
  EXPECT_EQ(noLocale.locale, std::nullopt);
  EXPECT_EQ(noLocale.primaryColor, 0xFF00FF00u);
}

TEST(SettingsState, MapAndTextForms) {
  const SettingsState s = SettingsState{}.copyWith({.primaryColor = 0xFF607D8Bu});
  const QVariantMap map = s.toMap();
  // The list is alphabetical because QVariantMap sorts its keys. "locale" is in it although it is
  // none; only its value is invalid.
  EXPECT_EQ(map.keys(), QStringList({"autostart", "edgeTrigger", "historyDepth", "historyEncryption", "ignoreFiles",
                                     "ignoreImages", "keepOnTop", "locale", "notificationSound", "pastePreviousHotkey",
                                     "pasteSequentialHotkey", "preserveFormatting", "primaryColor", "showHotkeyMain",
                                     "showNotifications", "slideAnimation", "themeMode", "windowOnRight"}));
  EXPECT_EQ(map["themeMode"], "system");
  // Read as a 64-bit number, since 0xFF607D8B does not fit a signed 32-bit one.
  EXPECT_EQ(map["primaryColor"].toLongLong(), 0xFF607D8BLL);
  EXPECT_FALSE(map["locale"].isValid());
  // Fixes the start of the text only: the order of the first three fields, the colour in
  // hexadecimal and the word null for none.
  EXPECT_TRUE(s.toString().startsWith("SettingsState(themeMode: system, primaryColor: 0xFF607D8B, locale: null, "))
      << s.toString().toStdString();
}

// Two hot keys are equal when the code and the set of modifiers agree; a missing modifier or
// another code makes them differ.
TEST(HotKey, EqualityIgnoresModifierOrder) {
  const HotKey a{0x70019, {HotKeyModifier::Meta, HotKeyModifier::Alt}};
  EXPECT_EQ(a, (HotKey{0x70019, {HotKeyModifier::Alt, HotKeyModifier::Meta}}));
  EXPECT_NE(a, (HotKey{0x70019, {HotKeyModifier::Meta}}));
  EXPECT_NE(a, (HotKey{0x70006, {HotKeyModifier::Meta, HotKeyModifier::Alt}}));
  EXPECT_EQ(hotKeyToJson(a), R"({"usageCode":458777,"modifiers":["meta","alt"]})");
  // A key without modifiers stores an empty list and does not leave the member out.
  EXPECT_EQ(hotKeyToJson({0x70004, {}}), R"({"usageCode":458756,"modifiers":[]})");
}

}  // namespace
}  // namespace quorvane
