// A later launch: the reopen and its nudge on a manual clock, and the local
// socket that carries the request.

#include "platform/testing/fake_window_facility.h"
#include "platform/testing/manual_clock.h"
#include "platform/testing/qt_test_environment.h"
#include "runner/reopen_nudge.h"
#include "runner/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QCoreApplication>("reopen_test"));

class ReopenTest : public ::testing::Test {
 protected:
  ReopenTest() { window.rect = QRectF(1920, 0, 400, 1080); }  // hidden after a slide out
  FakeWindowFacility window;
  ManualClock clock;
  // Declared after the window and the clock it refers to, so it is destroyed before them.
  ReopenNudge reopen{window, clock};
};

TEST_F(ReopenTest, HiddenPanelIsShownHalfASecondLaterAndNudged) {
  // With true the request is not forced, but a hidden window does not stop it, so both values must
  // give the same result.
  for (bool hasVisibleWindows : {false, true}) {
    SCOPED_TRACE(hasVisibleWindows);
    window.visible = false;
    window.positions.clear();
    reopen.reopen(hasVisibleWindows);
    // Stops one millisecond short of each delay: 499 and 1 make kShowDelayMs, 9 and 1 make
    // kRestoreDelayMs.
    clock.advance(499);
    EXPECT_FALSE(window.visible);
    clock.advance(1);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.rect.topLeft(), QPointF(1921, 0)) << "one point right";
    clock.advance(9);
    EXPECT_EQ(window.rect.topLeft(), QPointF(1921, 0));
    clock.advance(1);
    EXPECT_EQ(window.rect.topLeft(), QPointF(1920, 0)) << "and back";
    EXPECT_EQ(window.positions, (QList<QPointF>{{1921, 0}, {1920, 0}}));
  }
}

TEST_F(ReopenTest, VisiblePanelIsLeftAloneUnlessNoWindowIsVisible) {
  window.visible = true;
  reopen.reopen(true);
  clock.advance(1000);
  EXPECT_TRUE(window.positions.isEmpty());
  EXPECT_FALSE(window.log.contains("show"));

  reopen.reopen(false);  // forced: our windows are said to be hidden
  clock.advance(1000);
  EXPECT_EQ(window.positions.size(), 2);
}

// The requests at 0 and 100 ms show the panel at 500 and 600 and put it back at 510 and 610. The
// origin is read when a show runs, not when it is asked for, so the second finds the panel already
// back at 1920.
TEST_F(ReopenTest, TwoReopensEachRestoreTheOriginTheyFound) {
  reopen.reopen(false);
  clock.advance(100);
  reopen.reopen(false);
  clock.advance(400);  // the first shows and nudges
  EXPECT_EQ(window.rect.topLeft(), QPointF(1921, 0));
  clock.advance(10);
  EXPECT_EQ(window.rect.topLeft(), QPointF(1920, 0));
  clock.advance(90);  // the second
  EXPECT_EQ(window.rect.topLeft(), QPointF(1921, 0));
  clock.advance(10);
  EXPECT_EQ(window.rect.topLeft(), QPointF(1920, 0));
  EXPECT_EQ(window.log.count("show"), 2);
}

// Waits on the event loop (the listening side lives on it) for `done`.
template <typename F>
bool spinUntil(F done) {
  // Real time, unlike the manual clock: socket traffic needs the event loop to run.
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asks once more, so a condition met in the last round still counts; `done` must bear being
  // called again.
  return done();
}

TEST(SingleInstance, OnlyTheReopenRequestIsTaken) {
  const QString path = qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/single.socket";
  ManualClock clock;
  // On the manual clock a request's time-out comes only when the test advances it.
  SingleInstance first(path, nullptr, clock);
  ASSERT_TRUE(first.listen());
  // On Linux, connecting to a local socket needs write permission on its file.
  EXPECT_EQ(QFileInfo(path).permissions() &
                (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions{})
      << "the socket is the user's alone";
  int reopens = 0;
  QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopens; });

  const struct {
    const char* name;
    QByteArray bytes;
    bool taken;
  } cases[] = {
      {"the request", "reopen\n", true},
      {"anything else", "quit\n", false},
      {"a longer line that starts alike", "reopenX\n", false},
      {"an unfinished request", "reop", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = reopens;
    // Taken before connecting, so that one more timer means this client's time-out.
    const int timersBefore = clock.pendingTimers();
    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(spinUntil([&] { return client.state() == QLocalSocket::ConnectedState; }));
    client.write(c.bytes);
    client.flush();
    QByteArray answer;
    // True for a proper prefix of the 7-byte request: of these cases only "reop", 4 bytes long.
    if (QByteArray("reopen\n").startsWith(c.bytes) && c.bytes.size() < 7) {
      // An unfinished request is waited for until its time-out, not longer.
      ASSERT_TRUE(spinUntil([&] { return clock.pendingTimers() == timersBefore + 1; }));
      clock.advance(SingleInstance::kRequestTimeoutMs - 1);
      // Gives a disconnect that came too early the chance to reach the client.
      QCoreApplication::processEvents();
      EXPECT_EQ(client.state(), QLocalSocket::ConnectedState) << "still waited for";
      clock.advance(1);
    }
    // Reads before looking at the state, so an answer that arrives together with the disconnect is
    // not lost.
    const bool ended = spinUntil([&] {
      answer += client.readAll();
      return client.state() == QLocalSocket::UnconnectedState;
    });
    EXPECT_TRUE(ended) << "every client is let go, at the latest after its time-out";
    EXPECT_EQ(reopens - before, c.taken ? 1 : 0);
    EXPECT_EQ(answer, c.taken ? QByteArray("ok\n") : QByteArray());
  }
}

TEST(SingleInstance, AStaleSocketIsReplaced) {
  const QString path = qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/stale.socket";
  // What a crashed instance leaves behind: a name nobody answers on.
  QFile leftOver(path);
  // An ordinary file is enough: connecting to it fails, and the taken name would keep a new socket
  // from being bound there.
  ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
  leftOver.close();
  SingleInstance next(path);
  EXPECT_FALSE(next.askRunningInstanceToReopen(500));
  EXPECT_TRUE(next.listen());
}

}  // namespace
}  // namespace quorvane
