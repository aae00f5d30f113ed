#pragma once

// Starts and stops the runner's screen-edge monitor as the settings ask, and
// shows the panel when the runner reports that the pointer rested at the
// watched edge.

#include "channel/method_channel.h"
#include "platform/clock.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

// The arguments every start sends.
inline constexpr int kEdgeThreshold = 1;
inline constexpr int kEdgeDwellMs = 200;
inline constexpr int kEdgeCooldownMs = 800;
// Triggers closer together than this show the panel once.
inline constexpr int kEdgeTriggerDebounceMs = 600;

class EdgeTriggerHelper : public QObject {
  Q_OBJECT
 public:
  // The channel and the clock must outlive the helper.
  EdgeTriggerHelper(MethodChannel& channel, Clock& clock, QObject* parent = nullptr);

  // Brings the runner's monitor in line with the setting: started on
  // `onRight` when enabled (once per side), stopped when not. Turning it off
  // always sends the stop, which the runner takes as often as it comes, so
  // a start that failed on this side but ran on the other is stopped too.
  // Calls that overlap are applied in turn, and only the latest wish of
  // those still waiting is applied; the task ends when the runner's monitor
  // matches the latest wish.
  QCoro::Task<void> applyEdgeTrigger(bool enabled, bool onRight);

  QCoro::Task<bool> startEdgeMonitorCall(bool onRight);
  QCoro::Task<void> stopEdgeMonitorCall();
  // The incoming-call handler: "edgeTrigger" shows the panel, debounced;
  // other methods are not implemented here.
  QCoro::Task<MethodResult> onEdgeTrigger(MethodCall call);

  bool edgeMonitorRunning() const { return running_; }
  bool edgeMonitorSide() const { return side_; }
  std::optional<qint64> lastEdgeTrigger() const { return lastTrigger_; }

 Q_SIGNALS:
  void settled();

 private:
  struct Wish {
    bool enabled = false;
    bool onRight = true;
  };
  QCoro::Task<void> applyOne(Wish wish);

  MethodChannel& channel_;
  Clock& clock_;
  bool handlerInstalled_ = false;
  bool running_ = false;
  bool side_ = true;
  std::optional<qint64> lastTrigger_;
  Wish wish_;
  quint64 wishSerial_ = 0;
  bool applying_ = false;
};

}  // namespace quorvane
