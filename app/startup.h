#pragma once

#include "app/app_main.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quorvane {

// True unless the program was launched at login; set once during start-up
// and read by the history screen when it decides whether to show the panel.
bool startVisible();

// The decoded-image cache limit, in the unit QPixmapCache takes (KiB):
// 200 MiB, twice the toolkit's default.
inline constexpr int kImageCacheLimitKiB = 200 * 1024;

// The start-up sequence behind appMain; each step is awaited before the
// next. Returns 0 once the application runs, non-zero when it cannot start.
QCoro::Task<int> runStartup(QStringList arguments, AppHost host);

}  // namespace quorvane
