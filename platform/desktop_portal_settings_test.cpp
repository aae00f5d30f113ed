// The portal read against a portal service on a private session bus: the
// machine running the tests has no desktop portal, so the test provides the
// service side, and the calls go over the real bus.

#include "platform/desktop_portal_settings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quorvane {
namespace {

// What the stand-in portal does with a Settings call.
enum class Answer { Value, ValueOnlyForRead, NotFound, Silence };

class PortalStandIn : public QDBusVirtualObject {
 public:
  Answer answer = Answer::Value;
  QVariant value;  // the setting's value as the portal would send it

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != "org.freedesktop.portal.Settings") return false;
    const bool readOne = message.member() == "ReadOne";
    switch (answer) {
      case Answer::Silence: return true;
      case Answer::NotFound:
        connection.send(
            message.createErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found"));
        return true;
      case Answer::ValueOnlyForRead:
        if (readOne) {
          connection.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "No such method"));
          return true;
        }
        [[fallthrough]];
      case Answer::Value: {
        QVariant reply = QVariant::fromValue(QDBusVariant(value));
        if (!readOne) reply = QVariant::fromValue(QDBusVariant(reply));  // Read wraps once more
        connection.send(message.createReply(reply));
        return true;
      }
    }
    return false;
  }
};

QVariant rgb(double r, double g, double b) {
  QDBusArgument argument;
  argument.beginStructure();
  argument << r << g << b;
  argument.endStructure();
  return QVariant::fromValue(argument);
}

// How long a read waits when the stand-in answers: long enough for a loaded
// machine, since a reply that comes too late reads as "no setting".
constexpr int kAnswered = 10000;
// How long a read waits when the stand-in keeps silent.
constexpr int kSilent = 300;

class PortalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs the private session bus";
    ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/portal/desktop", &portal));
    ASSERT_TRUE(service.registerService("org.freedesktop.portal.Desktop"));
  }
  void TearDown() override {
    service.unregisterService("org.freedesktop.portal.Desktop");
    service.unregisterObject("/org/freedesktop/portal/desktop");
  }
  QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "portal-stand-in");
  PortalStandIn portal;
};

TEST_F(PortalSettingsTest, AccentColour) {
  struct Case {
    const char* what;
    Answer answer;
    QVariant value;
    std::optional<QColor> expected;
  };
  const std::vector<Case> cases = {
      {"ReadOne", Answer::Value, rgb(0.2, 0.4, 0.6), QColor::fromRgbF(0.2f, 0.4f, 0.6f)},
      {"older portal with Read only", Answer::ValueOnlyForRead, rgb(1.0, 0.0, 0.0), QColor(255, 0, 0)},
      {"unset (out of range)", Answer::Value, rgb(-1.0, -1.0, -1.0), std::nullopt},
      {"one component above 1", Answer::Value, rgb(0.5, 1.5, 0.5), std::nullopt},
      {"not a colour", Answer::Value, QVariant(QStringLiteral("blue")), std::nullopt},
      {"unknown setting", Answer::NotFound, {}, std::nullopt},
      {"no answer", Answer::Silence, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    portal.answer = c.answer;
    portal.value = c.value;
    const int timeout = c.answer == Answer::Silence ? kSilent : kAnswered;
    const std::optional<QColor> colour = QCoro::waitFor(readPortalAccentColor(QDBusConnection::sessionBus(), timeout));
    ASSERT_EQ(colour.has_value(), c.expected.has_value());
    if (colour) {
      EXPECT_EQ(colour->rgb(), c.expected->rgb());
    }
  }
}

TEST_F(PortalSettingsTest, ColourScheme) {
  struct Case {
    QVariant value;
    std::optional<PortalColorScheme> expected;
  };
  const std::vector<Case> cases = {
      {QVariant(0u), PortalColorScheme::NoPreference},  {QVariant(1u), PortalColorScheme::PreferDark},
      {QVariant(2u), PortalColorScheme::PreferLight},   {QVariant(3u), std::nullopt},
      {QVariant(QStringLiteral("dark")), std::nullopt},
  };
  for (const Case& c : cases) {
    portal.answer = Answer::Value;
    portal.value = c.value;
    EXPECT_EQ(QCoro::waitFor(readPortalColorScheme(QDBusConnection::sessionBus(), kAnswered)), c.expected)
        << c.value.toString().toStdString();
  }
}

// The desktop announces a switch to dark and back; noise on the same signal
// (other keys, other namespaces, malformed values) is not a switch.
TEST_F(PortalSettingsTest, WatcherHearsColourSchemeChanges) {
  PortalColorSchemeWatcher watcher(QDBusConnection::sessionBus());
  std::vector<PortalColorScheme> heard;
  QObject::connect(&watcher, &PortalColorSchemeWatcher::colorSchemeChanged,
                   [&](PortalColorScheme scheme) { heard.push_back(scheme); });
  // The watcher's match rule goes to the bus daemon without a reply; a call on
  // the same connection answered by the daemon comes after it, so once it is
  // answered the daemon routes the signals below to the watcher.
  ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered("org.freedesktop.portal.Desktop").value());
  const auto announce = [&](const QString& ns, const QString& key, const QVariant& value) {
    QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                     "org.freedesktop.portal.Settings", "SettingChanged");
    signal << ns << key << QVariant::fromValue(QDBusVariant(value));
    ASSERT_TRUE(service.send(signal));
  };
  announce("org.freedesktop.appearance", "color-scheme", 1u);
  announce("org.freedesktop.appearance", "accent-color", rgb(0.1, 0.2, 0.3));
  announce("org.gnome.desktop.interface", "color-scheme", 2u);
  announce("org.freedesktop.appearance", "color-scheme", QStringLiteral("prefer-dark"));
  announce("org.freedesktop.appearance", "color-scheme", 9u);
  announce("org.freedesktop.appearance", "color-scheme", 2u);
  // A round trip to the stand-in, which sent the signals before its answer:
  // once the answer is in, every signal before it has been delivered.
  portal.answer = Answer::Value;
  portal.value = 2u;
  ASSERT_EQ(QCoro::waitFor(readPortalColorScheme(QDBusConnection::sessionBus(), kAnswered)),
            PortalColorScheme::PreferLight);
  EXPECT_EQ(heard, (std::vector<PortalColorScheme>{PortalColorScheme::PreferDark, PortalColorScheme::PreferLight}));
}

TEST(PortalSettings, NoPortalOnTheBusGivesNone) {
  EXPECT_EQ(QCoro::waitFor(readPortalAccentColor(QDBusConnection::sessionBus(), 500)), std::nullopt);
  EXPECT_EQ(QCoro::waitFor(readPortalColorScheme(QDBusConnection::sessionBus(), 500)), std::nullopt);
}

TEST(PortalSettings, NoBusGivesNone) {
  const QDBusConnection nowhere = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nowhere");
  EXPECT_EQ(QCoro::waitFor(readPortalAccentColor(nowhere, 500)), std::nullopt);
}

}  // namespace
}  // namespace quorvane
