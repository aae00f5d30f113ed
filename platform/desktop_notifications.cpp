/*
 * Talks to the notification server through asynchronous D-Bus calls, so each coroutine gives
 * control back to the event loop until the reply arrives. The id the server returns ties the code
 * together: it goes out again with the next notification to replace the one on screen, and it is
 * the key under which an activation signal finds its payload. Activations arrive only once
 * initialize has subscribed to them, whereas show does not check for that.
 */
#include "platform/desktop_notifications.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorodbus.h>

namespace quorvane {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, method); }

}  // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent), bus_(std::move(sessionBus)) {}

QCoro::Task<bool> DesktopNotifications::initialize() {
  // Subscribes on the first call that finds a bus; later calls only ask the server again, which
  // may change the availability.
  if (!initialized_ && bus_.isConnected()) {
    initialized_ = true;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
  }
  QString why = QStringLiteral("no session bus");
  if (bus_.isConnected()) {
    QDBusPendingCall pending = bus_.asyncCall(call(QStringLiteral("GetServerInformation")));
    const QDBusMessage reply = co_await pending;
    available_ = reply.type() == QDBusMessage::ReplyMessage;
    why = reply.errorMessage();
  }
  if (!available_ && !unavailableLogged_) {
    unavailableLogged_ = true;
    Logger::get(QStringLiteral("Init"))
        .warning(QStringLiteral("Notifications are not available: no notification server"), why);
  }
  co_return available_;
}

QCoro::Task<bool> DesktopNotifications::show(NotificationRequest request) {
  if (!bus_.isConnected()) co_return false;
  QVariantMap hints;
  hints.insert(QStringLiteral("category"), request.category);
  // A copy notification is news of the moment, not something to keep.
  hints.insert(QStringLiteral("transient"), true);
  if (request.sound) {
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
  } else {
    hints.insert(QStringLiteral("suppress-sound"), true);
  }
  QDBusMessage notify = call(QStringLiteral("Notify"));
  // An id of 0 asks for a new notification, any other for the replacement of that one. The
  // "default" action is the one onActionInvoked accepts, and -1 leaves the expiry time to the
  // server.
  notify << QCoreApplication::applicationName() << lastId_ << QString() << request.summary << request.body
         << QStringList({QStringLiteral("default"), QString()}) << hints << -1;
  QDBusPendingCall pending = bus_.asyncCall(notify);
  const QDBusMessage reply = co_await pending;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return false;
  const uint id = reply.arguments().first().toUInt();
  // The server may answer with a fresh id: with 7 stored and 8 returned, the payload under 7 is
  // dropped; if 7 comes back, the insert below overwrites it.
  if (id != lastId_) payloads_.remove(lastId_);
  lastId_ = id;
  payloads_.insert(id, request.payload);
  co_return true;
}

QCoro::Task<void> DesktopNotifications::cancelAll() {
  const QList<uint> shown = payloads_.keys();
  // Ids are copied and the state reset before the first wait, so a notification shown while the
  // closes are under way keeps its own id and payload.
  payloads_.clear();
  lastId_ = 0;
  for (uint id : shown) {
    QDBusMessage close = call(QStringLiteral("CloseNotification"));
    close << id;
    QDBusPendingCall pending = bus_.asyncCall(close);
    co_await pending;
  }
}

void DesktopNotifications::onActionInvoked(uint id, const QString& action) {
  // Other programs' notifications raise the same signal: only ours count.
  if (action != QLatin1String("default") || !payloads_.contains(id)) return;
  emit responded(payloads_.value(id));
}

void DesktopNotifications::onNotificationClosed(uint id, uint) {
  // The last one keeps its payload: some servers tell of the close before
  // the action that closed it.
  if (id != lastId_) payloads_.remove(id);
}

}  // namespace quorvane
