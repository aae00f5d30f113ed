// The manual clock stands in for the event loop in every timed test, so its
// own order of firing must be right; the system clock must really fire.

#include "platform/clock.h"
#include "platform/testing/manual_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The 16 ms timer is due at 16, 32 and 48, and the single shot at 40 falls between the last two.
// Each callback must read its own due time from the clock, not the 50 at which the advance ends.
TEST(ManualClock, FiresInDueOrderAtTheirOwnTimes) {
  ManualClock clock;
  QList<QPair<QString, qint64>> fired;
  auto repeating = clock.startRepeating(16, [&] { fired.append({"tick", clock.nowMs()}); });
  auto single = clock.startSingleShot(40, [&] { fired.append({"once", clock.nowMs()}); });
  auto stopped = clock.startSingleShot(10, [&] { fired.append({"stopped", clock.nowMs()}); });
  stopped->stop();
  clock.advance(50);
  EXPECT_EQ(fired, (QList<QPair<QString, qint64>>{{"tick", 16}, {"tick", 32}, {"once", 40}, {"tick", 48}}));
  EXPECT_EQ(clock.nowMs(), 50);
}

TEST(ManualClock, ATimerMayEndItselfOrStartAnother) {
  ManualClock clock;
  int ticks = 0;
  std::unique_ptr<TimerHandle> self;
  std::unique_ptr<TimerHandle> next;
  int nextFired = 0;
  // The third tick, at 30 ms, destroys the handle whose function is still running and then starts
  // a zero-delay timer, which must fire within the same advance.
  self = clock.startRepeating(10, [&] {
    if (++ticks == 3) {
      self.reset();
      next = clock.startSingleShot(0, [&] { ++nextFired; });
    }
  });
  clock.advance(100);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(nextFired, 1);
  EXPECT_EQ(clock.pendingTimers(), 0);

  int later = 0;
  clock.runLater(5, [&] { ++later; });
  clock.advance(10);
  EXPECT_EQ(later, 1);
}

TEST(SystemClock, SingleShotAndRunLaterFireOnTheEventLoop) {
  static int argc = 1;
  static char name[] = "clock_test";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  int fired = 0;
  auto handle = systemClock().startSingleShot(1, [&] { ++fired; });
  systemClock().runLater(1, [&] { ++fired; });
  // Adds 100 rather than 1, so a dropped timer that fired anyway could not pass for one of the two
  // expected calls.
  auto dropped = systemClock().startSingleShot(1, [&] { fired += 100; });
  dropped.reset();
  QElapsedTimer waited;
  waited.start();
  while (fired < 2 && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // One more pass lets a timer that should be dead show itself before the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 2);
}

}  // namespace
}  // namespace quorvane
