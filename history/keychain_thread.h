// The one thread on which the keychain library is used. qtkeychain keeps
// its job queue, and libsecret its connection, in the thread that first
// used them, so every keychain call, tests' included, goes through here.
#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

// An object living on the keychain's thread, which runs for the whole
// process (until the application quits) and is never destroyed, so that no
// later call finds it gone. The thread may be started before the application
// object exists (see prepareSecretService); it is stopped when the
// application quits or ends. When the thread cannot be started, the object
// lives on the thread that first asked for it, and the keychain is used
// there.
QObject& keychainThreadContext();

// Runs `work` on the keychain's thread. When this call starts the thread,
// `work` is the thread's first work, run directly: this is how work may be
// given to the thread before the application object exists, since until
// then Qt delivers no events (the thread's later calls are events).
void runOnKeychainThread(std::function<void()> work);

// Awaiting it runs `work` on the keychain's thread, with that thread's event
// loop for what the work waits on, and resumes the awaiting coroutine on its
// own thread's event loop with the result. The keychain answers over D-Bus
// from another process, and its first read loads the keychain library and
// agrees a session key: tens of milliseconds in which the caller's thread
// goes on with other work.
template <typename T>
class OnKeychainThread {
 public:
  explicit OnKeychainThread(std::function<QCoro::Task<T>()> work)
      : home_(std::make_unique<QObject>()), state_(std::make_shared<State>()) {
    state_->work = std::move(work);
  }

  bool await_ready() const noexcept { return false; }
  // The work starts only once the awaiting coroutine is suspended, so that
  // even work that ends at once resumes it.
  void await_suspend(std::coroutine_handle<> awaiting) {
    QObject* home = home_.get();
    QMetaObject::invokeMethod(&keychainThreadContext(), [state = state_, home, awaiting] {
      QCoro::Task<void> running = runThere(state, home, awaiting);
      Q_UNUSED(running);
    });
  }
  T await_resume() {
    if (state_->error) std::rethrow_exception(state_->error);
    return std::move(*state_->result);
  }

 private:
  struct State {
    std::function<QCoro::Task<T>()> work;
    std::optional<T> result;
    std::exception_ptr error;
  };

  // On the keychain's thread; the awaiting coroutine is resumed on its own.
  static QCoro::Task<void> runThere(std::shared_ptr<State> state, QObject* home, std::coroutine_handle<> awaiting) {
    try {
      QCoro::Task<T> working = state->work();
      state->result.emplace(co_await working);
    } catch (...) {
      state->error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        home, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
  }

  std::unique_ptr<QObject> home_;  // on the awaiting thread
  std::shared_ptr<State> state_;
};

}  // namespace quorvane
