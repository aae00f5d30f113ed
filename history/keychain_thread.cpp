#include "history/keychain_thread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <utility>

namespace quorvane {

namespace {

// Runs its event dispatcher itself rather than an event loop object
// (QThread::exec), which needs the application object: the thread may be
// started before it exists.
class KeychainThread final : public QThread {
 public:
  explicit KeychainThread(std::function<void()> first) : first_(std::move(first)) {}

  void stop() {
    stopping_.store(true);
    if (QAbstractEventDispatcher* dispatcher = eventDispatcher()) dispatcher->wakeUp();
    wait(QDeadlineTimer(2000));
  }

 protected:
  void run() override {
    if (first_) std::exchange(first_, nullptr)();
    QAbstractEventDispatcher* dispatcher = eventDispatcher();
    if (dispatcher == nullptr) {
      exec();
      return;
    }
    while (!stopping_.load()) dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
  }

 private:
  std::function<void()> first_;
  std::atomic<bool> stopping_ = false;
};

KeychainThread* gKeychainThread = nullptr;

// A program that quits, perhaps while a read still waits for the user to
// unlock the keyring, stops the thread before it tears down the toolkit the
// thread runs on (its loop ends at once; the wait is only bounded for a call
// that never returns).
void stopKeychainThread() { gKeychainThread->stop(); }

// Run by the application object's constructor, or at once when it exists
// already: the thread stops when the application quits, and at the latest
// when the application object goes, for a program that never ran its loop.
void stopWithTheApplication() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  QObject::connect(application, &QCoreApplication::aboutToQuit, application, stopKeychainThread);
  qAddPostRoutine(stopKeychainThread);
}

// Starts the thread on the first call, with `first` (taken) as its first
// work, run directly rather than as an event.
QObject& contextStartingWith(std::function<void()>& first) {
  static QObject* context = [&first] {
    gKeychainThread = new KeychainThread(std::exchange(first, nullptr));
    gKeychainThread->setObjectName(QStringLiteral("keychain"));
    auto* object = new QObject;
    object->moveToThread(gKeychainThread);
    qAddPreRoutine(stopWithTheApplication);
    gKeychainThread->start();
    return object;
  }();
  return *context;
}

}  // namespace

QObject& keychainThreadContext() {
  std::function<void()> none;
  return contextStartingWith(none);
}

void runOnKeychainThread(std::function<void()> work) {
  QObject& context = contextStartingWith(work);
  if (work) QMetaObject::invokeMethod(&context, std::move(work));
}

}  // namespace quorvane
