#include "history/keychain_thread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace quorvane {

namespace {

// Runs its event dispatcher itself rather than an event loop object
// (QThread::exec), which needs the application object: the thread may be
// started before it exists.
class KeychainThread final : public QThread {
 public:
  explicit KeychainThread(std::function<void()> first) : first_(std::move(first)) {}

  // The first work, when the thread could not be started to run it.
  std::function<void()> takeFirst() { return std::exchange(first_, nullptr); }

  // Ends the thread's loop and waits for it. May run again, also while or
  // after the thread ends: the thread deletes its dispatcher once its loop
  // is over, so the dispatcher is woken only while the loop still runs.
  void stop() {
    {
      const std::lock_guard lock(looping_);
      stopping_.store(true);
      if (!ended_) {
        if (QAbstractEventDispatcher* dispatcher = eventDispatcher()) dispatcher->wakeUp();
      }
    }
    wait(QDeadlineTimer(2000));
  }

 protected:
  void run() override {
    if (first_) std::exchange(first_, nullptr)();
    QAbstractEventDispatcher* dispatcher = eventDispatcher();
    if (dispatcher == nullptr) {
      exec();
    } else {
      while (!stopping_.load()) dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
    }
    const std::lock_guard lock(looping_);
    ended_ = true;
  }

 private:
  std::function<void()> first_;
  std::atomic<bool> stopping_ = false;
  std::mutex looping_;
  bool ended_ = false;  // under looping_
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
// work, run directly rather than as an event. When no thread can be had
// (the system's limit of threads, or no memory for its stack), the keychain
// is used on the thread of this first call instead, slower but answering
// every call: `first` is then given back, to be run here.
QObject& contextStartingWith(std::function<void()>& first) {
  static QObject* context = [&first] {
    gKeychainThread = new KeychainThread(std::exchange(first, nullptr));
    gKeychainThread->setObjectName(QStringLiteral("keychain"));
    auto* object = new QObject;
    qAddPreRoutine(stopWithTheApplication);
    gKeychainThread->start();
    if (gKeychainThread->isRunning()) {
      object->moveToThread(gKeychainThread);
    } else {
      first = gKeychainThread->takeFirst();
    }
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
  // Called at once when the context lives on this thread.
  if (work) QMetaObject::invokeMethod(&context, std::move(work));
}

}  // namespace quorvane
