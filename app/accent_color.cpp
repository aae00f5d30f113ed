/*
 * Asks up to three sources in turn, awaiting each before the next, and makes the accent from the
 * first valid colour. The core colour lends its hue and chroma to a tonal palette, while the other
 * two and the fallback are seeds for a light scheme.
 */
#include "app/accent_color.h"

#include "app/theme.h"
#include "app/tonal_palette.h"
#include "platform/desktop_portal_settings.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace quorvane {
namespace {

// Runs one source; none when it is missing, throws or gives no valid colour.
QCoro::Task<std::optional<QColor>> ask(const AccentColorSource& source) {
  if (!source) co_return std::nullopt;
  try {
    std::optional<QColor> colour = co_await source();
    if (colour && colour->isValid()) co_return colour;
  } catch (...) {
  }
  co_return std::nullopt;
}

QColor lightPrimary(const QColor& seed) { return colorSchemeFromSeed(seed, false).primary; }

}  // namespace

AccentColorSources linuxAccentColorSources() {
  AccentColorSources sources;
  sources.dynamicAccent = []() -> QCoro::Task<std::optional<QColor>> {
    co_return co_await readPortalAccentColor(QDBusConnection::sessionBus());
  };
  sources.systemThemeAccent = []() -> QCoro::Task<std::optional<QColor>> {
    // The cast gives null both without an application object and under a plain QCoreApplication,
    // where there is no palette to read.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) co_return std::nullopt;
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    if (!highlight.isValid() || highlight.alpha() == 0) co_return std::nullopt;
    co_return highlight;
  };
  return sources;
}

// Taken by value so that the functions live in this coroutine's frame: ask() holds just a
// reference while it is suspended.
QCoro::Task<QColor> resolveAccentColor(AccentColorSources sources) {
  if (const auto core = co_await ask(sources.corePalette)) {
    // Chroma has a floor of 48: a greyish 20 is raised to 48, a vivid 60 stays.
    const Lch lch = toLch(*core);
    co_return TonalPalette(lch.hue, std::max(lch.chroma, 48.0)).tone(80);
  }
  if (const auto accent = co_await ask(sources.dynamicAccent)) co_return lightPrimary(*accent);
  if (const auto accent = co_await ask(sources.systemThemeAccent)) co_return lightPrimary(*accent);
  co_return lightPrimary(QColor::fromRgba(kFallbackAccentColor));
}

}  // namespace quorvane
