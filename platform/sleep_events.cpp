/*
 * Turns logind's signals and the process's termination signals into one event signal. listen()
 * first wires up the termination signals, then subscribes on the bus and asks the bus daemon
 * whether logind's name has an owner. The two slots look at the boolean logind sends and pass on
 * only the half that matters.
 */
#include "platform/sleep_events.h"

#include "platform/logging.h"
#include "platform/termination_signals.h"

#include <QDBusMessage>
#include <QDBusPendingCall>

#include <qcoro/qcorodbus.h>

namespace quorvane {
namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kLogin1Manager = QStringLiteral("org.freedesktop.login1.Manager");

}  // namespace

QString sleepEventName(SleepEvent event) {
  return event == SleepEvent::WokeUp ? QStringLiteral("woke_up") : QStringLiteral("terminate_app");
}

SleepEvents::SleepEvents(QDBusConnection systemBus, TerminationSignals* termination, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)), termination_(termination) {}

QCoro::Task<bool> SleepEvents::listen() {
  if (listening_) co_return true;
  listening_ = true;
  // Comes before the bus check, so that SIGTERM and SIGINT still lead to TerminateApp when there
  // is no bus or no logind.
  if (termination_) {
    termination_->takeOver();
    connect(termination_, &TerminationSignals::terminationRequested, this,
            [this] { emit event(SleepEvent::TerminateApp); });
  }

  Logger& log = Logger::get(QStringLiteral("Init"));
  if (!bus_.isConnected()) {
    log.warning(QStringLiteral("Sleep and wake events are not available: no system bus"));
    co_return false;
  }
  // Subscribed before asking, so that no event between the two is missed.
  bus_.connect(kLogin1, kLogin1Path, kLogin1Manager, QStringLiteral("PrepareForSleep"), this,
               SLOT(onPrepareForSleep(bool)));
  bus_.connect(kLogin1, kLogin1Path, kLogin1Manager, QStringLiteral("PrepareForShutdown"), this,
               SLOT(onPrepareForShutdown(bool)));
  // NameHasOwner is answered by the bus daemon itself, so the question gets its reply even when
  // logind is absent.
  QDBusMessage ask =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  ask << kLogin1;
  QDBusPendingCall call = bus_.asyncCall(ask);
  const QDBusMessage reply = co_await call;
  // An error reply counts as absent, and so does a reply without arguments: value(0) then gives an
  // invalid QVariant, which reads as false.
  const bool present = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
  if (present) {
    log.fine(QStringLiteral("Listening to sleep and wake events"));
  } else {
    log.warning(QStringLiteral("Sleep and wake events are not available: logind is not running"));
  }
  co_return present;
}

void SleepEvents::onPrepareForSleep(bool start) {
  if (!start) emit event(SleepEvent::WokeUp);
}

void SleepEvents::onPrepareForShutdown(bool start) {
  if (start) emit event(SleepEvent::TerminateApp);
}

}  // namespace quorvane
