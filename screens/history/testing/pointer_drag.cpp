/*
 * Runs the drop-target program and gathers its output, and plays pointer steps by starting xdotool
 * from a 5 ms timer. A tick checks and returns without waiting, so the drag's own event loop can
 * keep the gesture going.
 */
#include "screens/history/testing/pointer_drag.h"

#include "platform/testing/spin_until.h"
#include "runner/testing/x11_desktop.h"

#include <QDateTime>

namespace quorvane::testing {

DropTargetProcess::DropTargetProcess(QPoint position) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral(QV_DROP_TARGET_PATH), {QString::number(position.x()), QString::number(position.y())});
  if (!process_.waitForStarted(10000)) return;
  unsigned long window = 0;
  // The id alone is not enough: the program can report it before the window is mapped. On a
  // timeout window_ stays 0 and ready() is false.
  const bool shown = spinUntil(
      [&] {
        for (const QByteArray& line : lines())
          if (line.startsWith("ready ")) window = line.mid(6).toULong();
        return window != 0 && isViewable(window);
      },
      20000);
  if (shown) window_ = window;
}

DropTargetProcess::~DropTargetProcess() {
  process_.terminate();
  if (!process_.waitForFinished(5000)) process_.kill();
  process_.waitForFinished(5000);
}

QRect DropTargetProcess::geometry() const { return rootGeometry(window_); }

// A half-written line stays in the process until its newline arrives. Lines accumulate in lines_,
// so count() sees earlier ones again.
QList<QByteArray> DropTargetProcess::lines() {
  while (process_.canReadLine()) lines_ << process_.readLine().trimmed();
  return lines_;
}

int DropTargetProcess::count(const QByteArray& prefix) {
  int n = 0;
  for (const QByteArray& line : lines())
    if (line.startsWith(prefix)) ++n;
  return n;
}

PointerGesture::PointerGesture(QList<PointerStep> steps, int stepTimeoutMs)
    : steps_(std::move(steps)), stepTimeoutMs_(stepTimeoutMs) {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

PointerGesture::~PointerGesture() {
  timer_.stop();
  if (command_) command_->waitForFinished(5000);
}

void PointerGesture::start() {
  stepStartedMs_ = QDateTime::currentMSecsSinceEpoch();
  timer_.start();
}

void PointerGesture::tick() {
  if (finished_ || failedAt_ >= 0) return;
  if (index_ >= steps_.size()) {
    finished_ = true;
    timer_.stop();
    return;
  }
  const PointerStep& step = steps_[index_];
  // No command_ means the step has not started; command_ without commandRunning_ means xdotool has
  // exited and only the condition is awaited.
  if (!commandRunning_ && !command_) {
    command_ = std::make_unique<QProcess>();
    command_->start(QStringLiteral("xdotool"), step.xdotool);
    commandRunning_ = true;
    return;
  }
  if (commandRunning_) {
    if (command_->state() != QProcess::NotRunning) return;
    commandRunning_ = false;
  }
  if (step.until()) {
    command_.reset();
    ++index_;
    // Each step gets the full timeout, counted from when the one before it held.
    stepStartedMs_ = QDateTime::currentMSecsSinceEpoch();
    return;
  }
  if (QDateTime::currentMSecsSinceEpoch() - stepStartedMs_ > stepTimeoutMs_) {
    // The index is zero-based, so 2 names the third step; later steps are not run.
    failedAt_ = index_;
    timer_.stop();
  }
}

}  // namespace quorvane::testing
