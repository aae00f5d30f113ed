#pragma once

#include "app/accent_color.h"
#include "app/app_main.h"
#include "app/startup_steps.h"

#include <QStringList>

#include <thread>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AppRoot;

// True unless the program was launched at login; set once during start-up
// and read by the history screen when it decides whether to show the panel.
bool startVisible();

// The application root made by the last start-up; null before.
AppRoot* appRoot();

// The decoded-image cache limit, in the unit QPixmapCache takes (KiB):
// 200 MiB, twice the toolkit's default.
inline constexpr int kImageCacheLimitKiB = 200 * 1024;

// What start-up runs with; the real program uses the defaults, tests their own.
struct StartupEnvironment {
  StartupSteps steps = defaultStartupSteps();
  AccentColorSources accentSources = linuxAccentColorSources();
  QString preferencesPath;  // empty: PreferencesStore::defaultPath()
};

// Begins the work behind StartPreparation: the history's (see
// prepareHistoryStart) on the keychain's thread, the rest on the returned
// thread. When no thread can be started for the rest, it is done before
// this returns, and the returned thread is empty.
std::thread startPreparation();

// The start-up sequence behind appMain; each step is awaited before the
// next. Returns 0 once the application runs, non-zero when it cannot start
// (the reason has been logged).
QCoro::Task<int> runStartup(QStringList arguments, AppHost host, StartupEnvironment environment = {});

}  // namespace quorvane
