// The rules behind the settings rows: what the history-limit dialog's text
// stores, what the colour row says, the theme row's order.

#include "screens/settings/settings_values.h"
#include "screens/settings/key_caps.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(HistoryLimit, TextToDepth) {
  const struct {
    const char* text;
    std::optional<qint64> depth;
  } cases[] = {
      {"", std::nullopt},
      {"5", 10},
      {"20000", 10000},
      {"250", 250},
      {"abc", std::nullopt},
      {"10", 10},
      {"10000", 10000},
      {" 300 ", 300},
      {"-5", std::nullopt},
      {"2.5", std::nullopt},
      {"12a", std::nullopt},
      {"   ", std::nullopt},
      {"0", 10},
      {"99999999999999999999999", 10000},
      {"٣٠٠", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(historyDepthFromText(QString::fromUtf8(c.text)), c.depth) << '"' << c.text << '"';
  }
}

TEST(PrimaryColorRow, SubtitleAndSwatch) {
  EXPECT_EQ(colorChoiceOf(std::nullopt), ColorChoice::Dynamic);
  EXPECT_EQ(colorChoiceOf(0xFF607D8B), ColorChoice::Default);
  EXPECT_EQ(colorChoiceOf(0xFF607D8C), ColorChoice::Custom);
  EXPECT_EQ(colorChoiceOf(0x00607D8B), ColorChoice::Custom) << "the alpha counts";
  EXPECT_EQ(colorChoiceOf(0xFF000000), ColorChoice::Custom);

  const QColor accent(0x12, 0x34, 0x56);
  EXPECT_EQ(effectivePrimaryColor(0xFFAA0000, accent), QColor(0xAA, 0, 0));
  EXPECT_EQ(effectivePrimaryColor(std::nullopt, accent), accent) << "no colour stored: the system accent";
  EXPECT_EQ(effectivePrimaryColor(std::nullopt, std::nullopt), QColor::fromRgba(0xFF607D8B));
  EXPECT_EQ(effectivePrimaryColor(std::nullopt, QColor()), QColor::fromRgba(0xFF607D8B));
}

TEST(ThemeModeRow, OrderAndRowTaps) {
  EXPECT_EQ(themeModeOrder(), (QList<ThemeMode>{ThemeMode::Light, ThemeMode::System, ThemeMode::Dark}));
  EXPECT_EQ(nextThemeMode(ThemeMode::Light), ThemeMode::System);
  EXPECT_EQ(nextThemeMode(ThemeMode::System), ThemeMode::Dark);
  EXPECT_EQ(nextThemeMode(ThemeMode::Dark), ThemeMode::Light);
}

TEST(KeyCaps, ModifiersInLinuxOrderThenTheKey) {
  const KeyLabeler us = [](qint64 usage) { return usage == 0x70006 ? QStringLiteral("C") : QStringLiteral("?"); };
  EXPECT_EQ(keyCapTexts({0x70006, {HotKeyModifier::Shift, HotKeyModifier::Meta}}, us),
            (QStringList{"Super", "Shift", "C"}));
  EXPECT_EQ(
      keyCapTexts(
          {0x70006, {HotKeyModifier::Alt, HotKeyModifier::Control, HotKeyModifier::Shift, HotKeyModifier::Meta}}, us),
      (QStringList{"Super", "Ctrl", "Alt", "Shift", "C"}));
  EXPECT_EQ(keyCapTexts({0x70006, {}}, us), QStringList{"C"});
  // Without a display the key is named as on a US keyboard.
  EXPECT_EQ(keyCapTexts({0x7003A, {HotKeyModifier::Control}}), (QStringList{"Ctrl", "F1"}));
  EXPECT_EQ(keyCapTexts({0x70123, {}}), QStringList{"0x70123"}) << "an unknown key still shows something";
}

}  // namespace
}  // namespace quorvane
