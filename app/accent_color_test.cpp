/*
 * Runs resolveAccentColor over a table of fake sources that give, fail or are absent. Each row
 * checks the resulting colour and, through the shared `asked` list, which sources ran and in what
 * order.
 */
#include "app/accent_color.h"

#include "app/theme.h"
#include "app/tonal_palette.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace quorvane {
namespace {

enum class Step { Missing, Throws, None, Invalid, Gives };

// A source that behaves as `step` says; `colour` is what it gives.
AccentColorSource source(Step step, QColor colour, std::vector<int>* asked, int index) {
  if (step == Step::Missing) return {};
  return [=]() -> QCoro::Task<std::optional<QColor>> {
    asked->push_back(index);
    // Thrown inside a coroutine, this is kept in the task and comes out at the co_await in ask().
    if (step == Step::Throws) throw std::runtime_error("no such facility");
    if (step == Step::None) co_return std::nullopt;
    if (step == Step::Invalid) co_return QColor();
    co_return colour;
  };
}

QColor lightPrimaryOf(QRgb seed) { return colorSchemeFromSeed(QColor::fromRgba(seed), false).primary; }

TEST(AccentColour, EachFailurePassesToTheNextSource) {
  const QColor core(0x33, 0x66, 0x99), desktop(0xE0, 0x1B, 0x24), themeAccent(0x26, 0xA2, 0x69);
  // Computed with the same steps as the resolver, so the rows check which source is chosen rather
  // than the palette's arithmetic.
  const QColor coreTone80 = [&] {
    const Lch lch = toLch(core);
    return TonalPalette(lch.hue, std::max(lch.chroma, 48.0)).tone(80);
  }();
  struct Case {
    Step core, desktop, theme;
    QColor expected;
    std::vector<int> asked;
  };
  // For example, None, Throws, Gives runs sources 1, 2 and 3 and expects the theme accent's light
  // primary.
  const std::vector<Case> cases = {
      {Step::Gives, Step::Gives, Step::Gives, coreTone80, {1}},
      {Step::Missing, Step::Gives, Step::Gives, lightPrimaryOf(desktop.rgba()), {2}},
      {Step::Throws, Step::Gives, Step::Gives, lightPrimaryOf(desktop.rgba()), {1, 2}},
      {Step::None, Step::Throws, Step::Gives, lightPrimaryOf(themeAccent.rgba()), {1, 2, 3}},
      {Step::Missing, Step::Invalid, Step::Gives, lightPrimaryOf(themeAccent.rgba()), {2, 3}},
      {Step::Missing, Step::None, Step::None, lightPrimaryOf(kFallbackAccentColor), {2, 3}},
      {Step::Throws, Step::Throws, Step::Throws, lightPrimaryOf(kFallbackAccentColor), {1, 2, 3}},
      {Step::Missing, Step::Missing, Step::Missing, lightPrimaryOf(kFallbackAccentColor), {}},
  };
  for (const Case& c : cases) {
    std::vector<int> asked;
    AccentColorSources sources{source(c.core, core, &asked, 1), source(c.desktop, desktop, &asked, 2),
                               source(c.theme, themeAccent, &asked, 3)};
    // Spins an event loop until the task ends, so `asked` is complete when it is compared.
    const QColor result = QCoro::waitFor(resolveAccentColor(sources));
    EXPECT_EQ(result, c.expected) << result.name().toStdString() << " instead of " << c.expected.name().toStdString();
    EXPECT_EQ(asked, c.asked);
  }
}

}  // namespace
}  // namespace quorvane
