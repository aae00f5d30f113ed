/*
 * Checks the shared screen helpers against fixed expectations: icon rendering, theme colours, logo
 * choice, page padding and notice timing. The icon tests judge rendered pixels by their alpha
 * instead of comparing them with stored pictures. The theme and notice tests change state the
 * whole process shares, the published scheme and the notice clock, and put it back at the end so
 * the order of tests does not matter. Fonts, pixmaps and widgets need a running QApplication
 * before the tests start.
 */
#include "platform/testing/manual_clock.h"
#include "screens/common/app_logo.h"
#include "screens/common/icons.h"
#include "screens/common/notice.h"
#include "screens/common/page_frames.h"
#include "screens/common/screen_theme.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace quorvane {
namespace {

// Counts pixels more than half opaque, whatever their colour, so faint antialiased edges do not
// pass for a drawn glyph.
int inkPixels(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 128;
  }
  return ink;
}

TEST(Icons, EveryGlyphIsInTheFontOrDrawnByUs) {
  ASSERT_FALSE(iconFontFamily().isEmpty()) << "the icon font did not load from the resources";
  const QRawFont raw = QRawFont::fromFont(iconFont(24));
  ASSERT_TRUE(raw.isValid());
  // Relies on the glyph values running without gaps from 0 to Count_, so a new glyph is covered as
  // soon as it stands before Count_.
  for (int i = 0; i < static_cast<int>(IconGlyph::Count_); ++i) {
    const auto glyph = static_cast<IconGlyph>(i);
    // A code point of 0 means the glyph does not come from the font; only the font check is
    // skipped, the ink check below still applies.
    if (const char32_t cp = iconCodePoint(glyph)) {
      EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(cp)))
          << "glyph " << i << " lacks U+" << std::hex << static_cast<uint32_t>(cp);
    }
    // Every icon leaves ink, also the ones drawn from our own SVG, and a
    // pixmap for a ratio of 2 has twice the pixels on each side.
    const QPixmap pixmap = iconPixmap(glyph, 24, Qt::black, 2.0);
    EXPECT_EQ(pixmap.width(), 48);
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    // 40 of 48 × 48 = 2304 pixels is under 2 percent: enough to tell thin line art from an empty
    // pixmap.
    EXPECT_GT(inkPixels(pixmap), 40) << "glyph " << i << " draws nothing";
  }
}

// Pixels whose coverage differs clearly between two pictures of one size.
int differingPixels(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    // Reads b at a's coordinates, so both must have the same size. Alpha gaps up to 96 of 255 are
    // taken as antialiasing.
    for (int x = 0; x < a.width(); ++x) n += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 96;
  }
  return n;
}

TEST(Icons, MirroredGlyphFlipsOnlyInRightToLeft) {
  ASSERT_TRUE(iconMirrorsInRtl(IconGlyph::About));
  const QImage ltr = iconPixmap(IconGlyph::About, 64, Qt::black, 1.0, Qt::LeftToRight).toImage();
  const QImage rtl = iconPixmap(IconGlyph::About, 64, Qt::black, 1.0, Qt::RightToLeft).toImage();
  // Text rasterising is not symmetric to the pixel: allow a seam of a few pixels.
  EXPECT_LT(differingPixels(rtl, ltr.mirrored(true, false)), 40) << "mirrored";
  // Also proves the glyph is lopsided enough for the check above to mean something: a symmetric
  // one would match its mirror image without being flipped.
  EXPECT_GT(differingPixels(rtl, ltr), 80) << "unchanged";
  ASSERT_FALSE(iconMirrorsInRtl(IconGlyph::Copy));
  // A glyph that does not mirror must come out identical, so this compares the images exactly,
  // with no tolerance.
  EXPECT_EQ(iconPixmap(IconGlyph::Copy, 32, Qt::black, 1.0, Qt::RightToLeft).toImage(),
            iconPixmap(IconGlyph::Copy, 32, Qt::black, 1.0, Qt::LeftToRight).toImage());
}

TEST(ScreenTheme, TheNamedRolesDifferFromEachOtherInBothBrightnesses) {
  for (bool dark : {false, true}) {
    const ColorScheme s = colorSchemeFromSeed(QColor::fromRgba(kDefaultSeedColor), dark);
    // The set merges equal colours, so eight entries mean eight distinct roles. rgba() includes
    // the alpha, which is all that separates the muted text from its base.
    const std::set<QRgb> roles{accentIconColorOf(s).rgba(),   activeToggleColorOf(s).rgba(),
                               inactiveIconColorOf(s).rgba(), barBackgroundColorOf(s).rgba(),
                               mutedBaseColorOf(s).rgba(),    mutedTextColorOf(s).rgba(),
                               sectionCardColorOf(s).rgba(),  sectionBorderColorOf(s).rgba()};
    EXPECT_EQ(roles.size(), 8u) << (dark ? "dark" : "light");
    EXPECT_EQ(mutedTextColorOf(s), withAlpha(mutedBaseColorOf(s), 0.6));
  }
}

TEST(ScreenTheme, PublishedSchemeIsWhatTheRolesRead) {
  const ColorScheme dark = colorSchemeFromSeed(QColor(Qt::darkGreen), true);
  setThemeColors(dark);
  EXPECT_EQ(themeColorsOf(), dark);
  EXPECT_EQ(bodyTextStyleOf().color, textColorOf(dark));
  // Restores the scheme the theme starts with, since later tests in the process read the same one.
  setThemeColors(colorSchemeFromSeed(QColor::fromRgba(kDefaultSeedColor), false));
}

TEST(AppLogo, AssetByPixelRatio) {
  // The limits belong to the smaller file: exactly 2 still takes 512 and 2.01 moves on to 1024. A
  // ratio that is not a number is expected to get the largest.
  const std::pair<qreal, const char*> cases[] = {{1, ":/assets/img/app_icon-256.png"},
                                                 {0.5, ":/assets/img/app_icon-256.png"},
                                                 {1.5, ":/assets/img/app_icon-512.png"},
                                                 {2, ":/assets/img/app_icon-512.png"},
                                                 {2.01, ":/assets/img/app_icon-1024.png"},
                                                 {3, ":/assets/img/app_icon-1024.png"},
                                                 {std::nan(""), ":/assets/img/app_icon-1024.png"}};
  for (const auto& [ratio, asset] : cases) EXPECT_EQ(logoAssetFor(ratio), asset) << ratio;
  // Each file is our artwork rendered at its size.
  for (int size : {256, 512, 1024}) {
    const QImage image(QStringLiteral(":/assets/img/app_icon-%1.png").arg(size));
    // A missing resource loads as a null image of size 0 × 0 and fails here too.
    EXPECT_EQ(image.size(), QSize(size, size));
  }
  EXPECT_FALSE(logoPixmapFor(2).isNull());
}

TEST(LogoFallbackIcon, EightyPercentOfTheSmallerSideOrFortyUnbounded) {
  EXPECT_EQ(LogoFallbackIcon::iconSizeFor(QSize(100, 50)), 40);
  // 80 percent of 200 is 160. This case tells the rule from the fixed 40, which the first case
  // happens to equal.
  EXPECT_EQ(LogoFallbackIcon::iconSizeFor(QSize(200, 300)), 160);
  EXPECT_EQ(LogoFallbackIcon::iconSizeFor(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)), 40);
}

TEST(SettingsPageFrame, SidePaddingCentresAtMost540) {
  EXPECT_EQ(settingsPageSidePadding(400), 15);
  // (569 - 540) / 2 is 14, just under the minimum; at 600 the centring takes over with 30.
  EXPECT_EQ(settingsPageSidePadding(569), 15);
  EXPECT_EQ(settingsPageSidePadding(600), 30);
  EXPECT_EQ(settingsPageSidePadding(1080), 270);
}

TEST(Notice, ASecondNoticeReplacesTheFirstAtOnceAndEachLastsFourSeconds) {
  ManualClock clock;
  setNoticeClock(&clock);
  QWidget window;
  window.resize(400, 600);
  window.show();
  showNotice(&window, QStringLiteral("first"));
  EXPECT_EQ(shownNoticeText(&window), "first");
  clock.advance(3000);
  showNotice(&window, QStringLiteral("second"));
  EXPECT_EQ(shownNoticeText(&window), "second");
  // The second notice starts at 3000, so by the clock it is now 6999, well past the first one's
  // end at 4000; the next millisecond completes its own four seconds.
  clock.advance(kNoticeDurationMs - 1);
  EXPECT_EQ(shownNoticeText(&window), "second") << "its own 4 s, not the first one's";
  clock.advance(1);
  EXPECT_TRUE(shownNoticeText(&window).isEmpty());
  // The clock is a local of this test, so the notice code must let go of it before it is
  // destroyed.
  setNoticeClock(nullptr);
}

}  // namespace
}  // namespace quorvane
