#include "history/keychain_thread.h"

#include <QThread>

namespace quorvane {

QObject& keychainThreadContext() {
  static QObject* context = [] {
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("keychain"));
    auto* object = new QObject;
    object->moveToThread(thread);
    thread->start();
    return object;
  }();
  return *context;
}

}  // namespace quorvane
