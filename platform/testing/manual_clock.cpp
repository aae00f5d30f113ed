/*
 * Keeps timers in a queue sorted by due time, which advance() works through. The queue and the
 * caller's Handle share each Entry, so a handle may outlive the clock. Stopping a timer only marks
 * its entry, and advance() discards it when it comes due.
 */
#include "platform/testing/manual_clock.h"

#include <algorithm>

namespace quorvane {

struct ManualClock::Entry {
  int intervalMs = 0;
  bool repeating = false;
  bool active = true;
  std::shared_ptr<std::function<void()>> fn;
};

class ManualClock::Handle final : public TimerHandle {
 public:
  explicit Handle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
  ~Handle() override { stop(); }
  void stop() override {
    entry_->active = false;
    entry_->fn.reset();
  }

 private:
  std::shared_ptr<Entry> entry_;
};

ManualClock::~ManualClock() {
  auto queue = std::move(queue_);
  for (auto& [due, entry] : queue) {
    entry->active = false;
    entry->fn.reset();
  }
}

std::unique_ptr<TimerHandle> ManualClock::add(int intervalMs, bool repeating, std::function<void()> fn) {
  auto entry = std::make_shared<Entry>();
  entry->intervalMs = std::max(0, intervalMs);
  entry->repeating = repeating;
  entry->fn = std::make_shared<std::function<void()>>(std::move(fn));
  // The second half of the key grows with each queuing, so timers due at the same moment fire in
  // the order they were queued.
  queue_.emplace(std::make_pair(now_ + entry->intervalMs, nextOrder_++), entry);
  return std::make_unique<Handle>(entry);
}

std::unique_ptr<TimerHandle> ManualClock::startRepeating(int intervalMs, std::function<void()> tick) {
  // A repeating timer of interval 0 would never let time move.
  return add(std::max(1, intervalMs), true, std::move(tick));
}

std::unique_ptr<TimerHandle> ManualClock::startSingleShot(int delayMs, std::function<void()> fire) {
  return add(delayMs, false, std::move(fire));
}

// With a repeating timer of 100 ms started at 0, advance(250) runs it at 100 and 200, leaves it
// queued for 300 and ends with now_ at 250.
void ManualClock::advance(qint64 ms) {
  const qint64 end = now_ + std::max<qint64>(0, ms);
  while (!queue_.empty()) {
    auto first = queue_.begin();
    if (first->first.first > end) break;
    auto entry = first->second;
    now_ = std::max(now_, first->first.first);
    queue_.erase(first);
    if (!entry->active) continue;
    if (entry->repeating) {
      // Queued again before the call, so a stop() from inside marks the entry already waiting for
      // its next turn.
      queue_.emplace(std::make_pair(now_ + entry->intervalMs, nextOrder_++), entry);
    } else {
      entry->active = false;
    }
    auto fn = entry->fn;  // survives the timer being stopped from inside
    if (fn) (*fn)();
  }
  now_ = end;
}

int ManualClock::pendingTimers() const {
  return static_cast<int>(std::count_if(queue_.begin(), queue_.end(), [](const auto& e) { return e.second->active; }));
}

}  // namespace quorvane
