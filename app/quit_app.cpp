#include "app/quit_app.h"

#include "app/app_providers.h"
#include "app/clipboard_providers.h"
#include "app/pending_work.h"
#include "app/shell_services.h"
#include "app/start_services.h"
#include "app/tray_helper.h"
#include "app/window_presentation.h"
#include "clipboard/clipboard_service.h"
#include "history/history_notifier.h"
#include "history/persistence_service.h"
#include "platform/logging.h"
#include "platform/system_tray.h"

#include <QCoreApplication>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace quorvane {
namespace {

bool gQuitting = false;
bool gQuitBegun = false;

void step(const char* what, const std::function<void()>& run) {
  if (!run) return;
  try {
    run();
  } catch (const std::exception& e) {
    Logger::get(QStringLiteral("Init"))
        .warning(QStringLiteral("Quitting: %1 failed").arg(QLatin1String(what)), QString::fromUtf8(e.what()));
  }
}

}  // namespace

QuitSteps programQuitSteps() {
  QuitSteps steps;
  steps.destroyTray = [] {
    systemTray().destroy();
    // Nothing is shown any more: neither the first show still to come nor
    // the slide under way.
    cancelPendingStartStep();
    endSlides();
  };
  steps.releaseHotkeys = [] { releaseGlobalHotkeys(); };
  steps.drainHistory = []() -> QCoro::Task<void> {
    ProviderContainer* container = appContainer();
    if (container == nullptr) co_return;
    ClipboardService& clipboard = container->read(clipboardServiceProvider);
    clipboard.stopWatching();
    QCoro::Task<void> capturing = clipboard.state().whenIdle();
    co_await capturing;
    QCoro::Task<void> draining = container->read(historyNotifierProvider).whenIdle();
    co_await draining;
  };
  steps.settle = [] { return PendingWork::instance().settled(); };
  steps.closeHistoryStore = [] {
    ProviderContainer* container = appContainer();
    if (container == nullptr) return;
    // Every change of the preferences is on disk when its setter returns;
    // the history box is what still holds a lock.
    if (HistoryBox* box = container->read(persistenceProvider).historyBox()) box->box().close();
  };
  steps.exit = [](int status) { QCoreApplication::exit(status); };
  steps.startWatchdog = [](int limitMs) {
    std::thread([limitMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(limitMs));
      static const char message[] = "Quitting took too long: ending now\n";
      [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, message, sizeof message - 1);
      ::_exit(1);
    }).detach();
  };
  return steps;
}

QCoro::Task<void> runQuit(QuitSteps steps) {
  if (gQuitting) co_return;
  gQuitting = true;
  gQuitBegun = true;
  if (steps.startWatchdog) steps.startWatchdog(steps.limitMs);
  step("removing the tray icon", steps.destroyTray);
  step("releasing the hot keys", steps.releaseHotkeys);
  if (steps.drainHistory) {
    try {
      QCoro::Task<void> draining = steps.drainHistory();
      co_await draining;
    } catch (const std::exception& e) {
      Logger::get(QStringLiteral("Init"))
          .warning(QStringLiteral("Quitting: finishing the history actions failed"), QString::fromUtf8(e.what()));
    }
  }
  if (steps.settle) {
    QCoro::Task<void> settling = steps.settle();
    co_await settling;
  }
  step("closing the history store", steps.closeHistoryStore);
  std::fflush(stdout);
  gQuitting = false;
  if (steps.exit) steps.exit(0);
}

bool quitBegun() { return gQuitBegun; }

void quitApp() {
  QCoro::Task<void> quitting = runQuit(programQuitSteps());
  Q_UNUSED(quitting);
}

}  // namespace quorvane
