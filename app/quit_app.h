#pragma once

// Ending the program (the tray's quit item, SIGTERM, SIGINT, the system
// shutting down): the tray icon goes, the hot keys are let go, capture
// stops, the captures under way and the history actions already queued run
// to their end, the history box is closed (its lock file goes with it), and
// the event loop ends with status 0. The whole
// quit takes at most kQuitLimitMs: past that the process ends at once, even
// when a step hangs the event loop.

#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvane {

inline constexpr int kQuitLimitMs = 2000;

struct QuitSteps {
  std::function<void()> destroyTray;
  std::function<void()> releaseHotkeys;
  // Completes when the captures under way and every history action
  // dispatched so far have run; no new capture starts from then on.
  std::function<QCoro::Task<void>()> drainHistory;
  // Completes when the shell's own work under way has finished.
  std::function<QCoro::Task<void>()> settle;
  std::function<void()> closeHistoryStore;
  std::function<void(int status)> exit;
  // Started first; ends the process when the quit is not done in time. It
  // runs on a thread of its own, so that a step hanging the event loop
  // cannot hold it up.
  std::function<void(int limitMs)> startWatchdog;
  int limitMs = kQuitLimitMs;
};

// The steps of the running program.
QuitSteps programQuitSteps();

// Runs the steps in order; a step that throws is logged on "Init" and the
// next one still runs. A second call while one runs does nothing.
QCoro::Task<void> runQuit(QuitSteps steps);

// The program's quit.
void quitApp();

// Whether a quit has begun in this run: what would start now is left out.
bool quitBegun();

}  // namespace quorvane
