/*
 * Runs a list of replaceable start steps one after another and turns a step's exception into a
 * warning. startServicesOnce fills the list from the host and hands it to startServices, which
 * awaits the immediate steps and, midway, arms a timer for the delayed ones in afterOneSecond. The
 * timer handle lives in gFirstShow, so resetting that pointer cancels the delayed part. Both
 * coroutines hold a PendingWork scope while they run, which keeps a quit waiting for them.
 */
#include "app/start_services.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "app/edge_trigger_helper.h"
#include "app/pending_work.h"
#include "app/quit_app.h"
#include "app/settings_effects.h"
#include "app/shell_services.h"
#include "app/startup.h"
#include "app/window_presentation.h"
#include "app/window_setup.h"
#include "platform/clock.h"
#include "platform/logging.h"
#include "settings/settings_notifier.h"

#include <QCoreApplication>

#include <exception>

namespace quorvane {
namespace {

Logger& log() { return Logger::get(QStringLiteral("Init")); }

// Runs one step; its failure is logged with `failure` before the error text.
QCoro::Task<void> guarded(const QString& failure, std::function<QCoro::Task<void>()> run) {
  if (!run) co_return;
  std::exception_ptr error;
  try {
    // `run` is a parameter held in this coroutine's frame, so a lambda's captures stay alive while
    // the task it made is suspended. An exception thrown by the call itself and one rethrown by
    // the co_await both reach the catch.
    QCoro::Task<void> running = run();
    co_await running;
  } catch (...) {
    error = std::current_exception();
  }
  if (error) log().warning(failure + errorText(error));
}

void guardedNow(const QString& failure, const std::function<void()>& run) {
  if (!run) return;
  try {
    run();
  } catch (const std::exception& e) {
    log().warning(failure + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<void> afterOneSecond(StartServicesSteps steps) {
  // Taken when the timer fires, not when it is armed, so a timer still waiting does not hold up a
  // quit.
  const PendingWork::Scope pending;
  QCoro::Task<void> syncing = guarded(QStringLiteral("Initializing auto start failed: "), steps.syncAutostart);
  co_await syncing;
  // An empty startVisible counts as hidden: neither the show nor the permission check follows,
  // though the start at login step has already run.
  if (!steps.startVisible || !steps.startVisible()) co_return;
  guardedNow(QStringLiteral("Showing the window failed: "), steps.showWindow);
  // Missing steps have opposite defaults: no showNotifications means off, no mounted means
  // mounted.
  const bool wanted = steps.showNotifications && steps.showNotifications();
  const bool mounted = !steps.mounted || steps.mounted();
  if (wanted && mounted) {
    QCoro::Task<void> checking =
        guarded(QStringLiteral("Checking the notification permission failed: "), steps.checkNotificationPermission);
    co_await checking;
  }
}

}  // namespace

QCoro::Task<void> startServices(StartServicesSteps steps, std::unique_ptr<TimerHandle>& firstShow) {
  // A quit lets the steps under way finish.
  const PendingWork::Scope pending;
  guardedNow(QStringLiteral("Applying the theme failed: "), steps.applyTheme);
  QCoro::Task<void> hotkeys = guarded(QStringLiteral("Initializing hotkeys failed: "), steps.registerHotkeys);
  co_await hotkeys;
  // QCoro tasks start when created, so making this one only after the hot keys' await keeps the
  // two from overlapping.
  QCoro::Task<void> edge = guarded(QStringLiteral("Initializing edge trigger failed: "), steps.applyEdgeTrigger);
  co_await edge;

  Clock& clock = steps.clock ? *steps.clock : systemClock();
  // The second counts from here and does not wait for the sleep and notification steps below. The
  // callback copies the steps because it can outlive this coroutine's frame.
  firstShow = clock.startSingleShot(kFirstShowDelayMs, [steps] {
    QCoro::Task<void> later = afterOneSecond(steps);
    Q_UNUSED(later);
  });

  // Checked here because the wrapper lambda is never empty: guarded would run it and log a bad
  // function call. The wrapper drops the bool, so an answer of false is not logged.
  if (steps.listenToSleep) {
    QCoro::Task<void> sleep = guarded(QStringLiteral("Initializing sleep and wake events failed: "),
                                      [listen = steps.listenToSleep]() -> QCoro::Task<void> {
                                        QCoro::Task<bool> listening = listen();
                                        co_await listening;
                                      });
    co_await sleep;
  }
  if (steps.initNotifications) {
    QCoro::Task<void> notifications = guarded(QStringLiteral("Initializing notifications failed: "),
                                              [init = steps.initNotifications]() -> QCoro::Task<void> {
                                                QCoro::Task<bool> initializing = init();
                                                co_await initializing;
                                              });
    co_await notifications;
  }
}

StartServicesSteps programStartServicesSteps(AppHost host) {
  StartServicesSteps steps;
  // Reads the container on each call, so the delayed steps see a setting changed during the first
  // second.
  const auto settings = [] { return appContainer()->read(settingsProvider).state(); };
  steps.applyTheme = [] { applyWindowBrightnessNow(); };
  steps.registerHotkeys = [settings]() -> QCoro::Task<void> {
    QCoro::Task<void> registering = registerHotkeysFromSettings(settings());
    co_await registering;
  };
  steps.applyEdgeTrigger = [settings]() -> QCoro::Task<void> {
    EdgeTriggerHelper* helper = edgeTriggerHelper();
    if (helper == nullptr) co_return;
    const SettingsState state = settings();
    QCoro::Task<void> applying = helper->applyEdgeTrigger(state.edgeTrigger, state.windowOnRight);
    co_await applying;
  };
  steps.syncAutostart = [settings]() -> QCoro::Task<void> {
    QCoro::Task<bool> syncing = syncLaunchAtLogin(settings().autostart);
    co_await syncing;
  };
  steps.startVisible = [] { return startVisible(); };
  steps.showWindow = [] { showMainWindow(); };
  steps.showNotifications = [settings] { return settings().showNotifications; };
  steps.mounted = [] { return appRoot() != nullptr; };
  steps.checkNotificationPermission = []() -> QCoro::Task<void> {
    QCoro::Task<void> checking = checkNotificationPermission();
    co_await checking;
  };
  steps.listenToSleep = [termination = host.terminationSignals] { return listenToSleepEvents(termination); };
  steps.initNotifications = [] { return initNotifications(); };
  return steps;
}

namespace {
std::unique_ptr<TimerHandle> gFirstShow;
}  // namespace

void cancelPendingStartStep() { gFirstShow.reset(); }

void startServicesOnce(AppHost host) {
  static bool started = false;
  if (started || quitBegun()) return;
  // Set before the steps begin, so a call made while they run returns at once.
  started = true;
  // A quit before the second is up drops the step with its timer.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { cancelPendingStartStep(); });
  QCoro::Task<void> starting = startServices(programStartServicesSteps(host), gFirstShow);
  Q_UNUSED(starting);
}

}  // namespace quorvane
