#pragma once

// A clock that moves only when told to, for tests of timed behaviour. Timers
// fire inside advance(), in the order they fall due, each at its own time
// (nowMs() reads the due time while a timer runs).

#include "platform/clock.h"

#include <map>
#include <memory>

namespace quorvane {

class ManualClock final : public Clock {
 public:
  ManualClock() = default;
  // Drops the functions of timers still running, and what they hold.
  ~ManualClock() override;
  qint64 nowMs() const override { return now_; }
  std::unique_ptr<TimerHandle> startRepeating(int intervalMs, std::function<void()> tick) override;
  std::unique_ptr<TimerHandle> startSingleShot(int delayMs, std::function<void()> fire) override;

  // Moves time forward by `ms`, running every timer that falls due on the way.
  void advance(qint64 ms);
  // Runs what is due now without moving time (zero-delay work).
  void runDue() { advance(0); }
  // Number of timers still running.
  int pendingTimers() const;

 private:
  struct Entry;
  class Handle;
  std::unique_ptr<TimerHandle> add(int intervalMs, bool repeating, std::function<void()> fn);

  qint64 now_ = 0;
  quint64 nextOrder_ = 0;
  std::multimap<std::pair<qint64, quint64>, std::shared_ptr<Entry>> queue_;
};

}  // namespace quorvane
