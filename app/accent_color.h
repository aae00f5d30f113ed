#pragma once

#include <QColor>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvane {

// One place the system accent colour may come from. A source may give none,
// throw, or be missing (empty function) where the desktop has no such thing.
using AccentColorSource = std::function<QCoro::Task<std::optional<QColor>>()>;

struct AccentColorSources {
  // A colour whose primary tonal palette at tone 80 is the accent.
  AccentColorSource corePalette;
  // The desktop's accent colour setting.
  AccentColorSource dynamicAccent;
  // The accent colour of the toolkit's system theme.
  AccentColorSource systemThemeAccent;
};

// On Linux: no core palette; the desktop portal's "accent-color" over the
// session bus; the application palette's highlight colour.
AccentColorSources linuxAccentColorSources();

// The accent colour: the core palette's primary at tone 80, else the light
// scheme's primary seeded from the desktop accent, else from the system
// theme's accent, else from 0xFF007AFF. Each source's failure or empty
// answer passes to the next; the result is always a colour.
QCoro::Task<QColor> resolveAccentColor(AccentColorSources sources);

}  // namespace quorvane
