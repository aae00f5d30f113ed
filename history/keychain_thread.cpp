#include "history/keychain_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace quorvane {

QObject& keychainThreadContext() {
  static QObject* context = [] {
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("keychain"));
    auto* object = new QObject;
    object->moveToThread(thread);
    // A program that quits, perhaps while a read still waits for the user
    // to unlock the keyring, stops the thread before it tears down the
    // toolkit the thread runs on (its loop ends at once; the wait is only
    // bounded for a call that never returns).
    if (QCoreApplication* application = QCoreApplication::instance()) {
      QObject::connect(application, &QCoreApplication::aboutToQuit, application, [thread] {
        thread->quit();
        thread->wait(QDeadlineTimer(2000));
      });
    }
    thread->start();
    return object;
  }();
  return *context;
}

}  // namespace quorvane
