#include "runner/edge_monitor.h"

#include <cmath>

namespace quorvane {

EdgeMonitor::EdgeMonitor(Clock& clock, ScreenFrame screenFrame, PointerSource* pointer)
    : clock_(clock), screenFrame_(std::move(screenFrame)), pointer_(pointer) {}

EdgeMonitor::~EdgeMonitor() = default;

bool EdgeMonitor::startEdgeMonitor(const ChannelMap* map) {
  if (map != nullptr) {
    if (auto v = map->value("onRight").toBool()) onRight_ = *v;
    if (auto v = map->value("threshold").toInt()) threshold_ = static_cast<double>(*v);
    if (auto v = map->value("dwellMs").toInt()) dwellMs_ = static_cast<double>(*v);
    if (auto v = map->value("cooldownMs").toInt()) cooldownMs_ = static_cast<double>(*v);
  }
  resetEdgeState();
  if (!running_ && pointer_ != nullptr) {
    if (!pointer_->open()) return false;
    lastPoint_.reset();
    pollTimer_ = clock_.startRepeating(kPollIntervalMs, [this] { poll(); });
  }
  running_ = true;
  return true;
}

void EdgeMonitor::stopEdgeMonitor() {
  pollTimer_.reset();
  running_ = false;
  resetEdgeState();
}

void EdgeMonitor::resetEdgeState() {
  armed_ = true;
  inZone_ = false;
  lastTriggerMs_.reset();
  dwellTimer_.reset();
}

void EdgeMonitor::poll() {
  const std::optional<QPointF> point = pointer_->position();
  // Like motion events: only a move is news.
  if (!point || point == lastPoint_) return;
  lastPoint_ = point;
  handleEdgePoint(*point);
}

void EdgeMonitor::leaveZone() {
  inZone_ = false;
  armed_ = true;
  dwellTimer_.reset();
}

void EdgeMonitor::handleEdgePoint(const QPointF& point) {
  if (!running_) return;
  const std::optional<QRectF> frame = screenFrame_ ? screenFrame_() : std::nullopt;
  if (!frame || frame->isEmpty()) return;
  if (!frame->contains(point) || point.y() <= frame->top() + kCornerPadding ||
      point.y() >= frame->bottom() - kCornerPadding) {
    leaveZone();
    return;
  }
  const double distance = onRight_ ? frame->right() - point.x() : point.x() - frame->left();
  if (distance <= threshold_) {
    if (!inZone_) {
      inZone_ = true;
      if (dwellMs_ > 0) {
        scheduleEdgeDwellTimer();
      } else {
        fireEdgeTriggerIfReady();
      }
    }
  } else if (distance > threshold_ + kHysteresisPadding) {
    leaveZone();
    return;
  }
  if (inZone_ && armed_ && dwellMs_ <= 0) fireEdgeTriggerIfReady();
}

void EdgeMonitor::scheduleEdgeDwellTimer() {
  dwellTimer_ = clock_.startSingleShot(static_cast<int>(std::ceil(dwellMs_)), [this] { fireEdgeTriggerIfReady(); });
}

void EdgeMonitor::fireEdgeTriggerIfReady() {
  if (!inZone_ || !armed_) return;
  const qint64 now = clock_.nowMs();
  if (lastTriggerMs_ && static_cast<double>(now - *lastTriggerMs_) < cooldownMs_) return;
  armed_ = false;
  lastTriggerMs_ = now;
  dwellTimer_.reset();
  if (send_) send_(onRight_);
}

}  // namespace quorvane
