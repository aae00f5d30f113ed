/*
 * Starts and stops the edge monitor over the method channel and shows the main window when a
 * trigger comes back. Overlapping requests are merged: one apply loop runs at a time and works
 * towards the latest wish, while other callers wait for the settled signal. Triggers are ignored
 * unless the monitor is known to be running.
 */
#include "app/edge_trigger_helper.h"

#include "app/window_presentation.h"
#include "platform/logging.h"

#include <qcoro/qcorosignal.h>

namespace quorvane {
namespace {

Logger& log() { return Logger::get(QStringLiteral("EdgeTriggerHelper")); }

}  // namespace

EdgeTriggerHelper::EdgeTriggerHelper(MethodChannel& channel, Clock& clock, QObject* parent)
    : QObject(parent), channel_(channel), clock_(clock) {}

QCoro::Task<void> EdgeTriggerHelper::applyEdgeTrigger(bool enabled, bool onRight) {
  if (!handlerInstalled_) {
    handlerInstalled_ = true;
    channel_.setMethodCallHandler([this](MethodCall call) { return onEdgeTrigger(std::move(call)); });
  }
  wish_ = Wish{enabled, onRight};
  const quint64 serial = ++wishSerial_;
  if (applying_) {
    // The running apply picks the new wish up when its call returns.
    co_await qCoro(this, &EdgeTriggerHelper::settled);
    co_return;
  }
  applying_ = true;
  // One less than the own serial, so the loop runs at least once.
  quint64 applied = serial - 1;
  while (applied != wishSerial_) {
    // Noted before the call, since new wishes can arrive during it. If 5 is being applied and 6
    // and 7 come in, the next round applies 7 and skips 6.
    const quint64 wanted = wishSerial_;
    co_await applyOne(wish_);
    applied = wanted;
  }
  // Cleared before the signal, so a waiter that asks again on waking starts a new loop.
  applying_ = false;
  Q_EMIT settled();
}

QCoro::Task<void> EdgeTriggerHelper::applyOne(Wish wish) {
  if (!wish.enabled) {
    co_await stopEdgeMonitorCall();
    // Set even when the stop call failed, so late triggers are dropped.
    running_ = false;
    co_return;
  }
  // Already running on the wanted side needs no call. After a failed start running_ is false, so
  // the next wish tries again.
  if (!running_ || wish.onRight != side_) {
    running_ = co_await startEdgeMonitorCall(wish.onRight);
    if (running_) side_ = wish.onRight;
  }
}

QCoro::Task<bool> EdgeTriggerHelper::startEdgeMonitorCall(bool onRight) {
  ChannelMap arguments;
  arguments.insert(QStringLiteral("onRight"), onRight);
  arguments.insert(QStringLiteral("threshold"), kEdgeThreshold);
  arguments.insert(QStringLiteral("dwellMs"), kEdgeDwellMs);
  arguments.insert(QStringLiteral("cooldownMs"), kEdgeCooldownMs);
  const MethodResult result = co_await channel_.invokeMethod(QStringLiteral("startEdgeMonitor"), arguments);
  if (!result.isSuccess()) {
    log().warning(QStringLiteral("Failed to start edge monitor"), result.describe());
    co_return false;
  }
  // A successful reply without a boolean counts as not running.
  const bool running = result.value().toBool().value_or(false);
  if (running)
    log().fine(onRight ? QStringLiteral("Edge monitor running on the right")
                       : QStringLiteral("Edge monitor running on the left"));
  co_return running;
}

QCoro::Task<void> EdgeTriggerHelper::stopEdgeMonitorCall() {
  const MethodResult result = co_await channel_.invokeMethod(QStringLiteral("stopEdgeMonitor"));
  if (!result.isSuccess()) log().warning(QStringLiteral("Failed to stop edge monitor"), result.describe());
}

QCoro::Task<MethodResult> EdgeTriggerHelper::onEdgeTrigger(MethodCall call) {
  if (call.method != QLatin1String("edgeTrigger")) co_return MethodResult::notImplemented();
  // A trigger during a slide is dropped whole: it must not push the next
  // allowed trigger further away.
  if (running_ && !slideInProgress()) {
    const qint64 now = clock_.nowMs();
    // The first trigger passes. Later ones are measured from the last accepted one, so a stream of
    // rejected triggers does not prolong the wait.
    if (!lastTrigger_ || now - *lastTrigger_ >= kEdgeTriggerDebounceMs) {
      lastTrigger_ = now;
      showMainWindow();
    }
  }
  // Dropped triggers are answered with success as well.
  co_return MethodResult::success();
}

}  // namespace quorvane
