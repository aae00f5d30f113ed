/*
 * Checks the order and failure handling of the start, tray, notification and quit code, mostly by
 * swapping steps for lambdas that append a name to a list. StartServicesTest drives startServices
 * with a ManualClock, so the delayed steps run when a test advances it rather than after a real
 * second. Two quit tests hold a step suspended, by polling a flag or by keeping its coroutine
 * handle, to see what runQuit does meanwhile; the last one lets a child process hang.
 */
#include "app/start_services.h"

#include "app/pending_work.h"
#include "app/quit_app.h"
#include "app/shell_services.h"
#include "app/tray_helper.h"
#include "platform/logging.h"
#include "platform/system_tray.h"
#include "platform/testing/manual_clock.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <coroutine>
#include <stdexcept>

namespace quorvane {
namespace {

class StartServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setRootListener([this](const LogRecord& r) { logged << "[" + r.loggerName + "] " + r.message; });
  }
  // The listener captures this fixture, so it has to go before the fixture does.
  void TearDown() override { setRootListener({}); }

  // The recorders read the fixture's flags when they run, not when this is called, so a test may
  // set them before or after. They capture `this` and must not outlive the fixture.
  StartServicesSteps steps() {
    StartServicesSteps s;
    s.applyTheme = [this] { calls << "theme"; };
    s.registerHotkeys = [this]() -> QCoro::Task<void> {
      calls << "hotkeys";
      // Thrown inside a coroutine, this is stored in the task and surfaces where guarded awaits
      // it, after the name has been recorded.
      if (hotkeysFail) throw std::runtime_error("no X display");
      co_return;
    };
    s.applyEdgeTrigger = [this]() -> QCoro::Task<void> {
      calls << "edge";
      if (edgeFails) throw std::runtime_error("no runner");
      co_return;
    };
    s.syncAutostart = [this]() -> QCoro::Task<void> {
      calls << "autostart";
      co_return;
    };
    s.startVisible = [this] { return visible; };
    s.showWindow = [this] { calls << "show"; };
    s.showNotifications = [this] { return notifications; };
    s.mounted = [] { return true; };
    s.checkNotificationPermission = [this]() -> QCoro::Task<void> {
      calls << "permission";
      co_return;
    };
    s.listenToSleep = [this]() -> QCoro::Task<bool> {
      calls << "sleep";
      co_return true;
    };
    s.initNotifications = [this]() -> QCoro::Task<bool> {
      calls << "notifications";
      co_return true;
    };
    s.clock = &clock;
    return s;
  }

  // Declared before firstShow and so destroyed after it: the timer handle goes while its clock
  // still exists.
  ManualClock clock;
  std::unique_ptr<TimerHandle> firstShow;
  QStringList calls;
  QStringList logged;
  bool visible = true;
  bool notifications = true;
  bool hotkeysFail = false;
  bool edgeFails = false;
};

TEST_F(StartServicesTest, TheStepsRunInOrderAndTheFirstShowComesASecondLater) {
  QCoro::waitFor(startServices(steps(), firstShow));
  EXPECT_EQ(calls, QStringList({"theme", "hotkeys", "edge", "sleep", "notifications"}));
  calls.clear();
  // 999 ms leaves the 1000 ms timer one short; the next 1 ms completes it, and the three
  // recorders, which never suspend, finish inside advance().
  clock.advance(999);
  EXPECT_TRUE(calls.isEmpty());
  clock.advance(1);
  EXPECT_EQ(calls, QStringList({"autostart", "show", "permission"}));
}

TEST_F(StartServicesTest, LaunchedAtLoginTheWindowStaysHiddenButStartAtLoginIsSynchronised) {
  visible = false;
  QCoro::waitFor(startServices(steps(), firstShow));
  calls.clear();
  clock.advance(1000);
  EXPECT_EQ(calls, QStringList{"autostart"});
}

TEST_F(StartServicesTest, NotificationsOffSkipThePermissionCheck) {
  // mounted answers true in the fixture, so the setting alone holds the check back.
  notifications = false;
  QCoro::waitFor(startServices(steps(), firstShow));
  calls.clear();
  clock.advance(1000);
  EXPECT_EQ(calls, QStringList({"autostart", "show"}));
}

TEST_F(StartServicesTest, AFailingStepIsLoggedAndTheOthersStillRun) {
  hotkeysFail = true;
  edgeFails = true;
  QCoro::waitFor(startServices(steps(), firstShow));
  EXPECT_EQ(calls, QStringList({"theme", "hotkeys", "edge", "sleep", "notifications"}));
  EXPECT_TRUE(logged.contains("[Init] Initializing hotkeys failed: no X display")) << logged.join("\n").toStdString();
  EXPECT_TRUE(logged.contains("[Init] Initializing edge trigger failed: no runner"));
}

TEST(TrayTest, WithoutATrayHostTheFailureIsLoggedAndHandedOn) {
  QStringList logged;
  setRootListener([&](const LogRecord& r) { logged << "[" + r.loggerName + "] " + r.message + "|" + r.error; });
  SystemTray tray;
  EXPECT_FALSE(SystemTray::hostAvailable()) << "offscreen: no StatusNotifierWatcher, no XEmbed tray";
  EXPECT_THROW(initTray(tray), std::runtime_error);
  // Removed before the first ASSERT: that macro returns on failure, and the listener refers to the
  // local list.
  setRootListener({});
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged.first().startsWith("[TrayHelper] Failed to init tray|no tray host"))
      << logged.first().toStdString();
  EXPECT_FALSE(tray.shown());
}

TEST(TrayTest, TheMenuEntriesAreFoundByTheirKeys) {
  EXPECT_EQ(trayEntryNamed("open"), TrayEntry::open);
  EXPECT_EQ(trayEntryNamed("close"), TrayEntry::close);
  EXPECT_EQ(trayEntryNamed("Close"), std::nullopt);
  EXPECT_EQ(trayEntryToString(TrayEntry::open), "TrayEntry.open");
  EXPECT_EQ(trayEntryToString(TrayEntry::close), "TrayEntry.close");
}

// The clipboard holds entry 3. Payload 2 names another listed entry and is written back; 3 is
// already there, 9 is not listed and "two" is no number, so nothing is written. With the screen
// unmounted even payload 2 writes nothing.
TEST(NotificationResponseTest, ShowsThePanelAndWritesBackAnyEntryButTheOneOnTheClipboard) {
  const QList<ClipboardEntry> entries = {ClipboardEntry({.id = 3, .text = QString("newest")}),
                                         ClipboardEntry({.id = 2, .text = QString("older")})};
  const struct {
    const char* name;
    QString payload;
    bool mounted;
    QStringList calls;
  } cases[] = {
      {"another entry", "2", true, {"show", "write 2", "focus"}},
      {"the entry on the clipboard", "3", true, {"show", "focus"}},
      {"an entry no longer in the history", "9", true, {"show", "focus"}},
      {"not an entry id", "two", true, {"show", "focus"}},
      {"the screen is gone", "2", false, {"show", "focus"}},
  };
  for (const auto& c : cases) {
    QStringList calls;
    NotificationResponseServices s;
    s.showWindow = [&] { calls << "show"; };
    s.clipboardEntryId = [] { return std::optional<qint64>(3); };
    s.entries = [&] { return entries; };
    s.mounted = [&] { return c.mounted; };
    s.writeEntry = [&](ClipboardEntry e) -> QCoro::Task<bool> {
      calls << QString("write %1").arg(e.id());
      co_return true;
    };
    s.refreshFocus = [&] { calls << "focus"; };
    QCoro::waitFor(answerNotificationResponse(c.payload, s));
    EXPECT_EQ(calls, c.calls) << c.name;
  }
}

TEST(QuitTest, TheStepsRunInOrderWithinTheLimitAndASecondQuitWaitsForTheFirst) {
  QStringList calls;
  std::function<void()> finishDrain;
  bool drained = false;
  QuitSteps steps;
  steps.startWatchdog = [&](int limitMs) { calls << QString("watchdog %1").arg(limitMs); };
  steps.destroyTray = [&] { calls << "tray"; };
  steps.releaseHotkeys = [&] {
    calls << "hotkeys";
    // A step that throws must not stop the quit: the drain is still expected next.
    throw std::runtime_error("grab refused");
  };
  steps.drainHistory = [&]() -> QCoro::Task<void> {
    calls << "drain";
    while (!drained) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  };
  steps.closeHistoryStore = [&] { calls << "close"; };
  steps.exit = [&](int status) { calls << QString("exit %1").arg(status); };

  QCoro::Task<void> first = runQuit(steps);
  QCoro::Task<void> second = runQuit(steps);
  // The second task completes while drained is still false; were it tied to the drain, this wait
  // would never return.
  QCoro::waitFor(std::move(second));
  EXPECT_EQ(calls, QStringList({"watchdog 2000", "tray", "hotkeys", "drain"}))
      << "the history box stays open while actions run; a second quit starts nothing";
  drained = true;
  QCoro::waitFor(std::move(first));
  EXPECT_EQ(calls, QStringList({"watchdog 2000", "tray", "hotkeys", "drain", "close", "exit 0"}));
}

// Puts the coroutine that awaits it in `waiting`, for the test to resume.
struct Gate {
  std::coroutine_handle<>* waiting;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) { *waiting = h; }
  void await_resume() const noexcept {}
};

TEST_F(StartServicesTest, AQuitLetsTheStepsUnderWayFinishBeforeTheLoopEnds) {
  std::coroutine_handle<> registering;
  StartServicesSteps s = steps();
  s.registerHotkeys = [&]() -> QCoro::Task<void> {
    calls << "hotkeys";
    Gate registered{&registering};
    co_await registered;
  };
  // The task runs at once up to the gate, so the handle is already set when this returns.
  // startServices keeps its PendingWork scope while suspended there.
  QCoro::Task<void> starting = startServices(s, firstShow);
  ASSERT_TRUE(registering);

  QuitSteps quit;
  quit.settle = [] { return PendingWork::instance().settled(); };
  quit.exit = [&](int status) { calls << QString("exit %1").arg(status); };
  // Stops at settle, since the suspended start still counts as pending work; no exit is recorded
  // yet.
  QCoro::Task<void> quitting = runQuit(quit);
  EXPECT_EQ(calls, QStringList({"theme", "hotkeys"})) << "the loop must not end under a suspended step";

  // Resuming lets the remaining immediate steps run and the scope end, which lets the quit reach
  // exit. The delayed steps are absent from the list below because the clock is never advanced.
  registering.resume();
  QCoro::waitFor(std::move(quitting));
  EXPECT_EQ(calls, QStringList({"theme", "hotkeys", "edge", "sleep", "notifications", "exit 0"}));
  QCoro::waitFor(std::move(starting));
}

TEST(QuitDeathTest, AQuitThatHangsEndsTheProcessWhenTheLimitIsUp) {
  // The threadsafe style re-runs the test binary for the child instead of only forking, which
  // suits a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The drain sleeps for an hour and the pause loop never returns to an event loop, so exit code 1
  // has to come from the watchdog that programQuitSteps supplies, here with a limit of 50 ms.
  EXPECT_EXIT(
      {
        QuitSteps steps = programQuitSteps();
        steps.limitMs = 50;
        steps.destroyTray = {};
        steps.releaseHotkeys = {};
        steps.settle = {};
        steps.closeHistoryStore = {};
        // A history action that never ends, and a loop that never turns.
        steps.drainHistory = []() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::hours(1)); };
        QCoro::Task<void> quitting = runQuit(steps);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace quorvane
