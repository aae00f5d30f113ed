#pragma once

// The screen-edge monitor: watches the pointer and reports, once per visit,
// that it rested at the watched side of the primary display.
//
// Zones: the pointer is at the edge when it is within `threshold` of the
// watched side and not in the corner bands (24 at the top and bottom, where
// the pointer goes for menus and panels); it leaves the edge only beyond
// threshold + 4, so a hand that trembles does not fire twice. After resting
// `dwellMs` at the edge the monitor fires and disarms; leaving the edge
// re-arms it, and two triggers are at least `cooldownMs` apart.

#include "channel/channel_value.h"
#include "platform/clock.h"
#include "platform/pointer_source.h"
#include "runner/native_channel_handler.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class EdgeMonitor final : public EdgeMonitorControl {
 public:
  static constexpr double kHysteresisPadding = 4;
  static constexpr double kCornerPadding = 24;
  // How often the pointer is read while the monitor runs.
  static constexpr int kPollIntervalMs = 20;

  using ScreenFrame = std::function<std::optional<QRectF>()>;
  using SendEdgeTrigger = std::function<void(bool onRight)>;

  // `screenFrame` gives the primary display's frame (logical coordinates);
  // `pointer` may be null, then only handleEdgePoint feeds the monitor. The
  // clock and the pointer source must outlive the monitor.
  EdgeMonitor(Clock& clock, ScreenFrame screenFrame, PointerSource* pointer);
  ~EdgeMonitor() override;

  // Where "edgeTrigger" goes; without one, triggers are dropped.
  void setSendEdgeTrigger(SendEdgeTrigger send) { send_ = std::move(send); }

  // Takes "onRight" (Boolean), "threshold", "dwellMs" and "cooldownMs"
  // (integers) from a map, each only when present with that type, keeping
  // the current value otherwise; resets the zone state and starts reading
  // the pointer. False when the pointer cannot be read.
  bool startEdgeMonitor(const ChannelMap* arguments = nullptr) override;
  // Stops reading the pointer and resets the zone state; a stopped monitor
  // may be stopped again.
  void stopEdgeMonitor() override;

  // One pointer position; ignored while the monitor is stopped.
  void handleEdgePoint(const QPointF& point);

  bool running() const { return running_; }
  bool onRight() const { return onRight_; }
  double threshold() const { return threshold_; }
  double dwellMs() const { return dwellMs_; }
  double cooldownMs() const { return cooldownMs_; }
  bool armed() const { return armed_; }
  bool inZone() const { return inZone_; }

 private:
  void resetEdgeState();
  void leaveZone();
  void scheduleEdgeDwellTimer();
  void fireEdgeTriggerIfReady();
  void poll();

  Clock& clock_;
  ScreenFrame screenFrame_;
  PointerSource* pointer_;
  SendEdgeTrigger send_;

  bool onRight_ = true;
  double threshold_ = 4;
  double dwellMs_ = 120;
  double cooldownMs_ = 800;
  bool armed_ = true;
  bool inZone_ = false;
  std::optional<qint64> lastTriggerMs_;
  std::unique_ptr<TimerHandle> dwellTimer_;
  bool running_ = false;
  std::unique_ptr<TimerHandle> pollTimer_;
  std::optional<QPointF> lastPoint_;
};

}  // namespace quorvane
