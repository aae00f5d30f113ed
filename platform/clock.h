#pragma once

// Time and timers behind one narrow interface, so that code whose timing is
// its behaviour (slides, debounces, dwell and cooldown, delayed shows) runs
// against a manual clock in tests and against the event loop in the program.

#include <QtGlobal>

#include <coroutine>
#include <functional>
#include <memory>

namespace quorvane {

// A started timer. Destroying the handle stops it; a stopped timer never
// calls its function again, even when it was already due.
class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
  virtual void stop() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic milliseconds; only differences between two readings mean
  // anything.
  virtual qint64 nowMs() const = 0;

  // Calls `tick` every `intervalMs` on the event loop until stopped. The
  // function may stop or destroy its own timer.
  virtual std::unique_ptr<TimerHandle> startRepeating(int intervalMs, std::function<void()> tick) = 0;

  // Calls `fire` once after `delayMs` on the event loop, unless stopped first.
  virtual std::unique_ptr<TimerHandle> startSingleShot(int delayMs, std::function<void()> fire) = 0;

  // Like startSingleShot, but the timer lives until it fires: for work
  // that is never cancelled.
  void runLater(int delayMs, std::function<void()> fire);
};

// The event loop's clock (QElapsedTimer, QTimer with precise timing). Lives
// for the whole process.
Clock& systemClock();

// A pause of a coroutine on a clock: `ClockSleep pause(clock, ms); co_await
// pause;` resumes it from the clock's timer after `ms`. Copies share one
// timer (coroutine libraries copy awaiters), which stops when the last copy
// goes, so a coroutine destroyed while it waits is never resumed.
class ClockSleep {
 public:
  ClockSleep(Clock& clock, int ms)
      : clock_(&clock), ms_(ms), timer_(std::make_shared<std::unique_ptr<TimerHandle>>()) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    *timer_ = clock_->startSingleShot(ms_, [h] { h.resume(); });
  }
  void await_resume() const noexcept {}

 private:
  Clock* clock_;
  int ms_;
  std::shared_ptr<std::unique_ptr<TimerHandle>> timer_;
};

}  // namespace quorvane
