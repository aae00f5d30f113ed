// Notifications against a notification server double on the private
// session bus: what Notify carries, the one-at-a-time replacement, the
// response to an activated notification, and no server at all.

#include "platform/desktop_notifications.h"

#include "platform/logging.h"
#include "platform/testing/spin_until.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Runs a real DesktopNotifications against a fake server in the same process, joined only by the
// bus: the client uses the shared session connection and the double answers on a connection of its
// own. The double records what reaches it, so a test can compare the bus traffic with the results
// and signals the client gives. The server has to be started before the client is initialized; a
// test that leaves this out gets the case with no server. During a test the root log listener
// collects messages into the fixture.
const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";

struct Notified {
  QString appName;
  uint replacesId = 0;
  QString summary, body;
  QStringList actions;
  QVariantMap hints;
};

class NotificationServerDouble : public QDBusVirtualObject {
 public:
  QList<Notified> notified;
  QList<uint> closed;
  // Starts above 0 because a replaces id of 0 means a new notification; the tests below rely on
  // the value 40.
  uint nextId = 40;

  QString introspect(const QString&) const override { return {}; }
  // Returning false tells QtDBus the message was not handled, and the caller then gets a D-Bus
  // error instead of a reply.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kService) return false;
    const QString member = message.member();
    if (member == "GetServerInformation") {
      connection.send(message.createReply(QVariantList{"double", "quorvane tests", "1", "1.2"}));
    } else if (member == "Notify") {
      const QVariantList a = message.arguments();
      // Index 2 (the icon) and the expiry timeout at the end are not recorded. The hints arrive as
      // a still undecoded QDBusArgument, hence the cast to a map.
      Notified n{a[0].toString(), a[1].toUInt(),       a[3].toString(),
                 a[4].toString(), a[5].toStringList(), qdbus_cast<QVariantMap>(a[6].value<QDBusArgument>())};
      notified << n;
      // A replacement keeps its id: the first Notify has replaces id 0 and gets 40, leaving nextId
      // at 41, and a second one that replaces 40 gets 40 again.
      const uint id = n.replacesId != 0 ? n.replacesId : nextId++;
      connection.send(message.createReply(QVariant::fromValue(id)));
    } else if (member == "CloseNotification") {
      closed << message.arguments().value(0).toUInt();
      connection.send(message.createReply());
    } else {
      return false;
    }
    return true;
  }
};

class DesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs the private session bus";
    setRootListener([this](const LogRecord& r) { logged << "[" + r.loggerName + "] " + r.message; });
  }
  void TearDown() override {
    // The listener captures the fixture but is stored globally, so it must be removed before the
    // fixture is destroyed.
    setRootListener({});
    // QtDBus keeps a named connection open beyond the fixture. Without these two calls the service
    // name would still be taken in the next test, and the connection would be left with a pointer
    // to a destroyed double.
    server.unregisterService(kService);
    server.unregisterObject(kPath);
  }
  void startServer() {
    // The object comes before the name, so whoever sees the name on the bus also finds the object
    // behind it.
    ASSERT_TRUE(server.registerVirtualObject(kPath, &double_));
    ASSERT_TRUE(server.registerService(kService));
  }
  void emitAction(uint id, const QString& action) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, "ActionInvoked");
    // The uint and the string give the signal the signature "us", which is what ActionInvoked
    // carries.
    signal << id << action;
    server.send(signal);
  }

  QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notification-server-double");
  NotificationServerDouble double_;
  QStringList logged;
};

TEST_F(DesktopNotificationsTest, OneNotificationAtATimeWithItsHintsAndItsResponse) {
  startServer();
  DesktopNotifications notifications(QDBusConnection::sessionBus());
  // Client and double share one thread; waitFor runs the event loop, and that is what lets the
  // double answer.
  ASSERT_TRUE(QCoro::waitFor(notifications.initialize()));
  QStringList responses;
  QObject::connect(&notifications, &DesktopNotifications::responded, [&](const QString& p) { responses << p; });

  // "7" and "8" are the payloads, and the last field asks for a sound; the hint checks below
  // depend on it being false first and true second.
  ASSERT_TRUE(QCoro::waitFor(notifications.show({"Quorvane", "first copy", "7", "clipboard_history", false})));
  ASSERT_TRUE(QCoro::waitFor(notifications.show({"Quorvane", "second copy", "8", "clipboard_history", true})));
  ASSERT_EQ(double_.notified.size(), 2);
  const Notified& first = double_.notified[0];
  const Notified& second = double_.notified[1];
  EXPECT_EQ(first.replacesId, 0u);
  EXPECT_EQ(second.replacesId, 40u) << "the second replaces the first";
  EXPECT_EQ(first.summary, "Quorvane");
  EXPECT_EQ(second.body, "second copy");
  EXPECT_TRUE(first.actions.contains("default"));
  EXPECT_EQ(first.hints.value("category").toString(), "clipboard_history");
  EXPECT_EQ(first.hints.value("transient").toBool(), true);
  EXPECT_TRUE(first.hints.value("suppress-sound").toBool()) << "no sound unless asked for";
  EXPECT_FALSE(first.hints.contains("sound-name"));
  EXPECT_FALSE(second.hints.contains("suppress-sound"));
  EXPECT_FALSE(second.hints.value("sound-name").toString().isEmpty());

  // Another program's notification and another action are not ours.
  emitAction(99, "default");
  emitAction(40, "reply");
  emitAction(40, "default");
  // Signals from one sender arrive in order, so once the third has caused a response the first two
  // have already been passed over, and the exact comparison shows that they added nothing.
  ASSERT_TRUE(spinUntil([&] { return !responses.isEmpty(); }, 10000));
  EXPECT_EQ(responses, QStringList{"8"}) << "the payload of the notification on show";

  QCoro::waitFor(notifications.cancelAll());
  // Both shows used id 40, so one close is expected, not two.
  EXPECT_EQ(double_.closed, QList<uint>{40});
}

TEST_F(DesktopNotificationsTest, WithoutAServerNotificationsAreUnavailableAndThatIsLoggedOnce) {
  DesktopNotifications notifications(QDBusConnection::sessionBus());
  EXPECT_FALSE(QCoro::waitFor(notifications.initialize()));
  // Repeated on purpose: the second attempt fails too, but the message count below must stay at
  // one.
  EXPECT_FALSE(QCoro::waitFor(notifications.initialize()));
  EXPECT_FALSE(notifications.available());
  EXPECT_EQ(logged.count("[Init] Notifications are not available: no notification server"), 1)
      << logged.join("\n").toStdString();
  EXPECT_FALSE(QCoro::waitFor(notifications.show({"Quorvane", "lost", "1", "clipboard_history", false})));
}

}  // namespace
}  // namespace quorvane
