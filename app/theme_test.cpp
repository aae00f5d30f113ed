/*
 * Checks the colour code from the seed to the finished palettes. The theme tests run a shared list
 * of seeds through themesFromSeed and measure the results with toLch, relativeLuminance and
 * contrastRatio, while the last tests pin down the tonal palette and the contrast formula those
 * measurements rest on. Failure messages print the seed in hex, so a broken colour can be traced
 * to its input.
 */
#include "app/theme.h"
#include "app/tonal_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quorvane {
namespace {

// Seeds across the wheel and the awkward ones: grey, near-black, near-white,
// the yellows and cyans whose bright tones sRGB cannot hold at full chroma.
const std::vector<QRgb> kSeeds = {kDefaultSeedColor, kFallbackAccentColor, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                  0xFFFFFF00,        0xFF00FFFF,           0xFFFF00FF, 0xFF808080, 0xFF000000,
                                  0xFFFFFFFF,        0xFF3A1F04,           0xFFFFC0CB, 0x00123456};

// The seed's hue carries into the schemes at the tones each role takes
// (primary 40 in light, 80 in dark), and the palettes show the schemes.
TEST(Themes, TheSchemesTakeTheSeedsHueAtTheirTones) {
  for (QRgb seed : kSeeds) {
    const AppThemes themes = themesFromSeed(QColor::fromRgba(seed));
    // The tolerance covers rounding to 8-bit channels, which shifts the lightness slightly from
    // the tone asked for.
    EXPECT_NEAR(toLch(themes.lightScheme.primary).lightness, 40, 0.8) << std::hex << seed;
    EXPECT_NEAR(toLch(themes.darkScheme.primary).lightness, 80, 0.8) << std::hex << seed;
    // No group is named, so this reads the palette's current group, which is Active in a fresh
    // palette.
    EXPECT_EQ(themes.light.color(QPalette::Highlight), themes.lightScheme.primary) << std::hex << seed;
    EXPECT_EQ(themes.dark.color(QPalette::Highlight), themes.darkScheme.primary) << std::hex << seed;
    EXPECT_EQ(themes.light.color(QPalette::Window), themes.lightScheme.surface) << std::hex << seed;
    EXPECT_EQ(themes.dark.color(QPalette::Window), themes.darkScheme.surface) << std::hex << seed;
  }
  // Greys are left out here: their chroma is close to zero, so their hue is only rounding noise
  // and nothing could be compared with it.
  for (QRgb seed : {0xFFFF0000u, 0xFF00A000u, 0xFF0000FFu, kDefaultSeedColor}) {
    const double hue = toLch(QColor::fromRgba(seed)).hue;
    const double lightHue = toLch(themesFromSeed(QColor::fromRgba(seed)).lightScheme.primary).hue;
    // The remainder measures the short way round the wheel: 359 against 1 gives -2, where plain
    // subtraction would give 358.
    EXPECT_NEAR(std::remainder(lightHue - hue, 360.0), 0.0, 4.0) << std::hex << seed;
  }
  // Guards against a scheme that ignores its seed, which the lightness checks alone would let
  // pass.
  EXPECT_NE(themesFromSeed(QColor(0xFF0000)).lightScheme.primary, themesFromSeed(QColor(0x0000FF)).lightScheme.primary);
  // The seed's alpha plays no part.
  EXPECT_EQ(themesFromSeed(QColor::fromRgba(0x00123456)).light, themesFromSeed(QColor::fromRgba(0xFF123456)).light);
}

TEST(Themes, TextKeepsReadableContrastOnItsBackground) {
  struct Pair {
    const char* name;
    QPalette::ColorRole text, background;
  };
  const std::vector<Pair> pairs = {
      {"window text", QPalette::WindowText, QPalette::Window},
      {"text", QPalette::Text, QPalette::Base},
      {"text on alternate rows", QPalette::Text, QPalette::AlternateBase},
      {"placeholder", QPalette::PlaceholderText, QPalette::Base},
      {"button", QPalette::ButtonText, QPalette::Button},
      {"selection", QPalette::HighlightedText, QPalette::Highlight},
      {"tool tip", QPalette::ToolTipText, QPalette::ToolTipBase},
      {"link", QPalette::Link, QPalette::Base},
  };
  for (QRgb seed : kSeeds) {
    const AppThemes themes = themesFromSeed(QColor::fromRgba(seed));
    for (const auto& [mode, palette] : {std::pair{"light", themes.light}, std::pair{"dark", themes.dark}}) {
      for (const Pair& p : pairs) {
        // Disabled is left out because its text is dimmed through alpha, which contrastRatio does
        // not take into account.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
          const double ratio = contrastRatio(palette.color(group, p.text), palette.color(group, p.background));
          EXPECT_GE(ratio, 4.5) << mode << " " << p.name << " seed " << std::hex << seed;
        }
      }
    }
    // The container, secondary, tertiary and error pairs never meet as text and background in the
    // palette, so they are read from the schemes directly.
    for (const ColorScheme& s : {themes.lightScheme, themes.darkScheme}) {
      EXPECT_GE(contrastRatio(s.onPrimaryContainer, s.primaryContainer), 4.5) << std::hex << seed;
      EXPECT_GE(contrastRatio(s.onSecondary, s.secondary), 4.5) << std::hex << seed;
      EXPECT_GE(contrastRatio(s.onSecondaryContainer, s.secondaryContainer), 4.5) << std::hex << seed;
      EXPECT_GE(contrastRatio(s.onTertiary, s.tertiary), 4.5) << std::hex << seed;
      EXPECT_GE(contrastRatio(s.onError, s.error), 4.5) << std::hex << seed;
      EXPECT_GE(contrastRatio(s.onSurfaceVariant, s.surfaceVariant), 4.5) << std::hex << seed;
    }
  }
}

// The surface tones leave room on both sides: tone 98 has a luminance near 0.95, and tone 6 one
// near 0.007.
TEST(Themes, LightIsLightAndDarkIsDark) {
  for (QRgb seed : kSeeds) {
    const AppThemes themes = themesFromSeed(QColor::fromRgba(seed));
    EXPECT_GT(relativeLuminance(themes.light.color(QPalette::Window)), 0.8) << std::hex << seed;
    EXPECT_LT(relativeLuminance(themes.dark.color(QPalette::Window)), 0.02) << std::hex << seed;
  }
}

TEST(TonalPalette, ToneIsLightnessAndHueFollowsTheSeed) {
  for (QRgb seed : kSeeds) {
    const TonalPalette palette = TonalPalette::fromColor(QColor::fromRgba(seed));
    for (int tone : {10, 20, 40, 50, 80, 90, 99}) {
      // One 8-bit step is worth about half a unit of L*.
      EXPECT_NEAR(toLch(palette.tone(tone)).lightness, tone, 0.8) << std::hex << seed << " tone " << std::dec << tone;
    }
  }
  // A colourful seed keeps its hue at the tones the themes use.
  const TonalPalette red = TonalPalette::fromColor(QColor(0xFF0000));
  // Red's own chroma does not fit in sRGB at tone 40, so this also shows that reducing the chroma
  // leaves the hue nearly unchanged.
  EXPECT_NEAR(toLch(red.tone(40)).hue, toLch(QColor(0xFF0000)).hue, 3.0);
  // Exact equality holds at both ends because tone() returns constants there.
  EXPECT_EQ(red.tone(0), QColor(0, 0, 0));
  EXPECT_EQ(red.tone(100), QColor(255, 255, 255));
}

TEST(Contrast, KnownRatios) {
  // The widest ratio possible: (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(contrastRatio(QColor(0, 0, 0), QColor(255, 255, 255)), 21.0, 1e-9);
  // A grey that just misses 4.5, so a small error in the transfer curve would show up here.
  EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(255, 255, 255)), 4.48, 0.01);
  EXPECT_NEAR(contrastRatio(QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56)), 1.0, 1e-9);
}

}  // namespace
}  // namespace quorvane
