#pragma once

// What the program starts once its panel content exists: the theme on the
// window, the global hot keys, the edge trigger, the sleep facility and the
// notifications now, and one second later start at login brought in line
// with the setting, the first show of the panel (unless launched at login)
// and the notification permission check. Each step's failure is logged on
// "Init" and the other steps still run.

#include "app/app_main.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quorvane {

class Clock;
class TimerHandle;

inline constexpr int kFirstShowDelayMs = 1000;

struct StartServicesSteps {
  std::function<void()> applyTheme;
  std::function<QCoro::Task<void>()> registerHotkeys;
  std::function<QCoro::Task<void>()> applyEdgeTrigger;
  std::function<QCoro::Task<void>()> syncAutostart;
  std::function<bool()> startVisible;
  std::function<void()> showWindow;
  std::function<bool()> showNotifications;  // the setting, read when the second comes
  std::function<bool()> mounted;
  std::function<QCoro::Task<void>()> checkNotificationPermission;
  std::function<QCoro::Task<bool>()> listenToSleep;
  std::function<QCoro::Task<bool>()> initNotifications;
  Clock* clock = nullptr;  // the one-second step; none: the system clock
};

// The steps of the running program over `host`.
StartServicesSteps programStartServicesSteps(AppHost host);

// Runs the steps in their order; the task ends once the immediate steps
// are done. The one-second step runs later on its own, while `firstShow`
// (which must outlive the task) holds its timer.
QCoro::Task<void> startServices(StartServicesSteps steps, std::unique_ptr<TimerHandle>& firstShow);
// The program's start, once per run; later calls do nothing.
void startServicesOnce(AppHost host);
// Drops the program's one-second step when it has not run yet (quitting).
void cancelPendingStartStep();

}  // namespace quorvane
