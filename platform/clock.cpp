#include "platform/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace quorvane {
namespace {

class QtTimerHandle final : public TimerHandle {
 public:
  QtTimerHandle(int intervalMs, bool singleShot, std::function<void()> fn)
      : timer_(new QTimer), fn_(std::make_shared<std::function<void()>>(std::move(fn))) {
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setSingleShot(singleShot);
    timer_->setInterval(intervalMs);
    // The function is held by a shared pointer copied into the slot, so a
    // tick that destroys its own handle still finishes running.
    std::weak_ptr<std::function<void()>> weak = fn_;
    QObject::connect(timer_, &QTimer::timeout, timer_, [weak] {
      if (auto fn = weak.lock()) {
        auto keep = fn;
        (*keep)();
      }
    });
    timer_->start();
  }
  ~QtTimerHandle() override { stop(); }

  void stop() override {
    fn_.reset();
    if (timer_ != nullptr) {
      timer_->stop();
      timer_->deleteLater();
      timer_ = nullptr;
    }
  }

 private:
  QTimer* timer_;
  std::shared_ptr<std::function<void()>> fn_;
};

class SystemClock final : public Clock {
 public:
  SystemClock() { elapsed_.start(); }
  qint64 nowMs() const override { return elapsed_.elapsed(); }
  std::unique_ptr<TimerHandle> startRepeating(int intervalMs, std::function<void()> tick) override {
    return std::make_unique<QtTimerHandle>(intervalMs, false, std::move(tick));
  }
  std::unique_ptr<TimerHandle> startSingleShot(int delayMs, std::function<void()> fire) override {
    return std::make_unique<QtTimerHandle>(delayMs, true, std::move(fire));
  }

 private:
  QElapsedTimer elapsed_;
};

}  // namespace

void Clock::runLater(int delayMs, std::function<void()> fire) {
  // The handle keeps itself alive until its one call has run.
  auto holder = std::make_shared<std::unique_ptr<TimerHandle>>();
  *holder = startSingleShot(delayMs, [holder, fire = std::move(fire)]() mutable {
    auto self = std::move(*holder);  // released when this call returns
    fire();
  });
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace quorvane
