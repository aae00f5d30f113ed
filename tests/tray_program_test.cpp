// The tray icon of the running program, seen by a tray host: a
// StatusNotifierWatcher double on the private session bus receives the
// program's item, reads its tool tip and menu, clicks it (the panel
// toggles) and chooses "Quit" (the program ends cleanly).

#include "platform/testing/qt_test_environment.h"
#include "runner/testing/x11_desktop.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace quorvane {
namespace {

using testing::spinUntil;
using testing::visibleWindowsNamed;

// One string does two jobs: it is the bus name the test claims, and the interface name
// handleMessage compares incoming calls with.
const QString kWatcher = "org.kde.StatusNotifierWatcher";

// As a virtual object it gets calls to its path as raw messages, with no slots or Qt properties
// behind them. What introspect declares and what handleMessage answers therefore have to be kept
// in step by hand.
class WatcherDouble : public QDBusVirtualObject {
 public:
  // Bus names in order of arrival, duplicates kept. The test polls this list and takes the first
  // entry as the address for its later calls.
  QStringList registered;

  QString introspect(const QString&) const override {
    return R"(<interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface>)";
  }
  // Returning true tells QtDBus that the reply has been sent here; false makes it answer the
  // caller with an error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == "org.freedesktop.DBus.Properties" && message.member() == "Get") {
      // The arguments of Get are the interface and then the property, so the name is at index 1.
      const QString name = message.arguments().value(1).toString();
      QVariant value;
      if (name == "IsStatusNotifierHostRegistered")
        value = true;
      else if (name == "ProtocolVersion")
        value = 0;
      else
        value = registered;
      // Get is declared to return a variant, hence the QDBusVariant wrapper; without it the reply
      // would carry a bare bool, int or string list and have the wrong signature.
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
      return true;
    }
    if (message.interface() == kWatcher && message.member() == "RegisterStatusNotifierItem") {
      QString service = message.arguments().value(0).toString();
      // The item may give its path instead; then the sender is the service.
      if (service.startsWith('/')) service = message.service();
      registered << service;
      connection.send(message.createReply());
      return true;
    }
    // Other calls on this interface, such as RegisterStatusNotifierHost, get an empty reply so
    // that the caller isn't left with an error.
    if (message.interface() == kWatcher) {
      connection.send(message.createReply());
      return true;
    }
    return false;
  }
};

// The labels of a dbusmenu layout node's children: (ia{sv}av).
QStringList menuLabels(const QDBusArgument& node, QList<int>* ids) {
  QStringList labels;
  int id = 0;
  QVariantMap properties;
  // QDBusArgument is read like a stream, so the begin, read and end calls must follow the order of
  // the signature exactly.
  node.beginStructure();
  node >> id >> properties;
  node.beginArray();
  while (!node.atEnd()) {
    QDBusVariant child;
    node >> child;
    // Each child is a structure inside a variant, which QtDBus leaves undecoded; it has to be
    // unpacked with a second QDBusArgument.
    const QDBusArgument childNode = child.variant().value<QDBusArgument>();
    int childId = 0;
    QVariantMap childProperties;
    childNode.beginStructure();
    childNode >> childId >> childProperties;
    childNode.endStructure();
    // A child without a label adds an empty string, so labels and ids stay the same length and
    // share their indexes. Deeper levels are not read.
    labels << childProperties.value("label").toString();
    ids->append(childId);
  }
  node.endArray();
  node.endStructure();
  return labels;
}

const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QCoreApplication>("tray_program_test"));

TEST(TrayProgram, TheHostSeesTheIconToolTipAndMenuAndTheItemsWork) {
  testing::Openbox openbox;
  ASSERT_TRUE(openbox.running());
  QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "tray-host-double");
  WatcherDouble watcher;
  // The object goes up before the name is claimed, and both before the program starts, so whoever
  // finds the name also finds the object.
  ASSERT_TRUE(host.registerVirtualObject("/StatusNotifierWatcher", &watcher));
  ASSERT_TRUE(host.registerService(kWatcher));

  QProcess quorvane;
  quorvane.start(QV_RUNNER_PATH, {"-v", "-startup"});
  ASSERT_TRUE(quorvane.waitForStarted(30000));
  QString output;
  const auto readAll = [&] { output += QString::fromUtf8(quorvane.readAllStandardOutput()); };
  // Ends early if the program dies, rather than using up the full minute; the assertion after it
  // tells the two outcomes apart.
  ASSERT_TRUE(spinUntil(
      [&] {
        readAll();
        return !watcher.registered.isEmpty() || quorvane.state() != QProcess::Running;
      },
      60000))
      << output.toStdString();
  ASSERT_FALSE(watcher.registered.isEmpty()) << output.toStdString();
  EXPECT_FALSE(output.contains("Failed to init tray")) << output.toStdString();
  const QString item = watcher.registered.first();

  // An error reply holds no variant, so the result is then an invalid QVariant and the
  // expectations below fail on empty values.
  const auto property = [&](const QString& name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = host.call(get, QDBus::Block, 10000);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  };
  // ToolTip: (icon name, icon pixmaps, title, text).
  const QDBusArgument toolTip = property("ToolTip").value<QDBusArgument>();
  QString iconName, title, text;
  toolTip.beginStructure();
  toolTip >> iconName;
  toolTip.beginArray();
  // The pixmaps are not checked, but must be read through to reach the title and text behind them.
  while (!toolTip.atEnd()) {
    toolTip.beginStructure();
    int w = 0, h = 0;
    QByteArray bytes;
    toolTip >> w >> h >> bytes;
    toolTip.endStructure();
  }
  toolTip.endArray();
  toolTip >> title >> text;
  toolTip.endStructure();
  // The name may stand in either field: "Quorvane" with an empty partner passes, while the name in
  // both gives "QuorvaneQuorvane" and fails.
  EXPECT_EQ(title + text, "Quorvane") << "the product name";
  EXPECT_FALSE(property("IconPixmap").isNull() && property("IconName").toString().isEmpty()) << "an icon is shown";

  const QString menuPath = property("Menu").value<QDBusObjectPath>().path();
  ASSERT_FALSE(menuPath.isEmpty());
  QDBusMessage layout = QDBusMessage::createMethodCall(item, menuPath, "com.canonical.dbusmenu", "GetLayout");
  // Asks for the root item 0, with no depth limit (-1) and no filter on properties (empty list).
  layout << 0 << -1 << QStringList();
  const QDBusMessage reply = host.call(layout, QDBus::Block, 10000);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  QList<int> ids;
  // The reply holds a revision number first, so the layout is at index 1.
  const QStringList labels = menuLabels(reply.arguments().value(1).value<QDBusArgument>(), &ids);
  EXPECT_EQ(labels, QStringList({"Show Quorvane", "Quit"}));

  // A click on the icon toggles the panel.
  QDBusMessage activate =
      QDBusMessage::createMethodCall(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
  activate << 0 << 0;
  host.call(activate, QDBus::Block, 10000);
  // The window may appear only after the Activate call has returned, so it is polled for.
  EXPECT_TRUE(spinUntil([] { return !visibleWindowsNamed("Quorvane").isEmpty(); })) << output.toStdString();

  // "Quit" ends the program, cleanly.
  ASSERT_EQ(ids.size(), 2);
  QDBusMessage click = QDBusMessage::createMethodCall(item, menuPath, "com.canonical.dbusmenu", "Event");
  click << ids[1] << QString("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << uint(0);
  host.call(click, QDBus::Block, 10000);
  ASSERT_TRUE(quorvane.waitForFinished(20000)) << output.toStdString();
  // A crash is reported here; the exit code means something only after a normal exit.
  EXPECT_EQ(quorvane.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(quorvane.exitCode(), 0) << output.toStdString() << quorvane.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace quorvane
