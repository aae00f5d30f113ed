#pragma once

// The sleep facility: "woke_up" when the machine comes back from sleep
// (logind's PrepareForSleep(false) on the system bus), "terminate_app" when
// the program should end (logind's PrepareForShutdown(true), SIGTERM,
// SIGINT). Without logind the facility says so once in the log and only the
// signals remain.

#include <QDBusConnection>
#include <QObject>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TerminationSignals;

enum class SleepEvent { WokeUp, TerminateApp };

// "woke_up" and "terminate_app".
QString sleepEventName(SleepEvent event);

class SleepEvents : public QObject {
  Q_OBJECT
 public:
  // `systemBus` is where logind is looked for (the system bus in the
  // program); `termination` may be null and must otherwise outlive this object,
  // which takes them over from their owner.
  SleepEvents(QDBusConnection systemBus, TerminationSignals* termination, QObject* parent = nullptr);

  // Starts listening; ends once it is known whether logind is there.
  QCoro::Task<bool> listen();

 signals:
  void event(quorvane::SleepEvent event);

 private slots:
  void onPrepareForSleep(bool start);
  void onPrepareForShutdown(bool start);

 private:
  QDBusConnection bus_;
  TerminationSignals* termination_;
  bool listening_ = false;
};

}  // namespace quorvane
