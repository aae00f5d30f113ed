// The sleep facility against a logind double on a private bus standing in
// for the system bus, and the termination signals.

#include "platform/sleep_events.h"

#include "platform/logging.h"
#include "platform/termination_signals.h"
#include "platform/testing/private_bus.h"
#include "platform/testing/spin_until.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace quorvane {
namespace {

// Gives each test its own bus daemon and gathers what is logged in `logged` as "[name] message",
// so that a test can compare the whole log output.
class SleepEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    setRootListener([this](const LogRecord& r) { logged << "[" + r.loggerName + "] " + r.message; });
  }
  // The listener captures this, so it has to go before the fixture does.
  void TearDown() override { setRootListener({}); }

  // Qt keeps connections by name. The logind double and the object under test use different names,
  // which makes them two separate peers on the bus.
  QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(bus.address(), name); }
  void emitSignal(QDBusConnection& login1, const char* member, bool start) {
    QDBusMessage signal =
        QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", member);
    signal << start;
    login1.send(signal);
  }

  PrivateBus bus;
  QStringList logged;
};

TEST_F(SleepEventsTest, WakingAndShuttingDownBecomeTheirEvents) {
  QDBusConnection login1 = connect("login1-double");
  // Has to come before listen(), whose NameHasOwner question would otherwise be answered with
  // false.
  ASSERT_TRUE(login1.registerService("org.freedesktop.login1"));
  SleepEvents events(connect("system-bus"), nullptr);
  QStringList seen;
  QObject::connect(&events, &SleepEvents::event, [&](SleepEvent e) { seen << sleepEventName(e); });
  ASSERT_TRUE(QCoro::waitFor(events.listen()));

  emitSignal(login1, "PrepareForSleep", true);   // going to sleep: nothing yet
  emitSignal(login1, "PrepareForSleep", false);  // back
  ASSERT_TRUE(spinUntil([&] { return !seen.isEmpty(); }, 10000));
  emitSignal(login1, "PrepareForShutdown", false);
  emitSignal(login1, "PrepareForShutdown", true);
  ASSERT_TRUE(spinUntil([&] { return seen.size() >= 2; }, 10000));
  // Four signals went out and two events are expected: sleep with true and shutdown with false are
  // dropped. Had either been let through, seen would hold a further entry and differ from this
  // list.
  EXPECT_EQ(seen, QStringList({"woke_up", "terminate_app"}));
  EXPECT_TRUE(logged.isEmpty()) << logged.join("\n").toStdString();
}

TEST_F(SleepEventsTest, WithoutLogindThatIsLoggedAndTheSignalsStillEndTheProgram) {
  TerminationSignals termination;
  SleepEvents events(connect("system-bus-without-logind"), &termination);
  QStringList seen;
  QObject::connect(&events, &SleepEvents::event, [&](SleepEvent e) { seen << sleepEventName(e); });
  EXPECT_FALSE(QCoro::waitFor(events.listen()));
  EXPECT_EQ(logged, QStringList{"[Init] Sleep and wake events are not available: logind is not running"});
  EXPECT_TRUE(termination.takenOver()) << "the application ends the process itself from now on";

  ::raise(SIGTERM);
  // The handler only writes a byte; turning the loop lets the notifier read it and emit
  // terminationRequested, which becomes terminate_app.
  EXPECT_TRUE(spinUntil([&] { return seen == QStringList{"terminate_app"}; }, 10000));
}

TEST_F(SleepEventsTest, WithoutASystemBus) {
  // Nothing listens at that path, so the connection is not established and listen() ends before it
  // subscribes or asks.
  SleepEvents events(QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "no-bus"), nullptr);
  EXPECT_FALSE(QCoro::waitFor(events.listen()));
  EXPECT_EQ(logged, QStringList{"[Init] Sleep and wake events are not available: no system bus"});
}

// The second SIGTERM has to end the child with status 143 (128 + 15). abort() is reached only if
// it did not, and death by SIGABRT does not match ExitedWithCode.
TEST(TerminationSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The loop never turns here, as in a quit that hangs: the first signal
  // waits for it, the second does not.
  EXPECT_EXIT(
      {
        TerminationSignals termination;
        ::raise(SIGTERM);
        ::raise(SIGTERM);
        std::abort();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
}  // namespace quorvane
