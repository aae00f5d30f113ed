#pragma once

// Local notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus). Each new notification
// replaces the one shown before, so there is one at a time; activating it
// hands its payload back. Linux asks nobody for permission: a server that
// answers is permission enough.

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct NotificationRequest {
  QString summary;
  QString body;
  QString payload;  // handed back when the user activates the notification
  QString category;
  bool sound = false;
};

class DesktopNotifications : public QObject {
  Q_OBJECT
 public:
  explicit DesktopNotifications(QDBusConnection sessionBus, QObject* parent = nullptr);

  // Asks for the server; false when there is none (logged once).
  QCoro::Task<bool> initialize();
  bool available() const { return available_; }

  // Shows the notification in place of the previous one; false when the
  // server refused it or there is none.
  QCoro::Task<bool> show(NotificationRequest request);
  // Closes every notification this program still shows.
  QCoro::Task<void> cancelAll();

 signals:
  void responded(const QString& payload);

 private slots:
  void onActionInvoked(uint id, const QString& action);
  void onNotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  bool available_ = false;
  bool initialized_ = false;
  bool unavailableLogged_ = false;
  uint lastId_ = 0;
  QHash<uint, QString> payloads_;
};

}  // namespace quorvane
