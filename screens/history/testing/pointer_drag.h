#pragma once

// A real drag with the pointer, for the X11 tests: xdotool presses, moves and
// releases the pointer of the test's display, each step once the one before
// it has been seen to take effect. The toolkit runs a drag in a loop of its
// own, inside the test's wait, so the steps are driven from the event loop
// rather than from the test's body.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace quorvane::testing {

// Another application's window that takes drops (qv_drop_target), with the
// lines it reported.
class DropTargetProcess {
 public:
  // Starts the window at `position` and waits until the window manager has
  // mapped it.
  explicit DropTargetProcess(QPoint position);
  ~DropTargetProcess();

  bool ready() const { return window_ != 0; }
  // The window's rectangle on the screen.
  QRect geometry() const;
  // The lines it reported so far (read on every call).
  QList<QByteArray> lines();
  int count(const QByteArray& prefix);

 private:
  QProcess process_;
  QList<QByteArray> lines_;
  unsigned long window_ = 0;
};

// One step of a pointer gesture: an xdotool command, then a condition to wait
// for before the next step.
struct PointerStep {
  QStringList xdotool;
  std::function<bool()> until = [] { return true; };
};

// Runs the steps one after another from the event loop; `finished` holds once
// every step's condition held, `failedAt` names a step that did not come
// true in time.
class PointerGesture {
 public:
  explicit PointerGesture(QList<PointerStep> steps, int stepTimeoutMs = 10000);
  ~PointerGesture();
  void start();
  bool finished() const { return finished_; }
  int failedAt() const { return failedAt_; }

 private:
  void tick();

  QList<PointerStep> steps_;
  int stepTimeoutMs_;
  int index_ = 0;
  bool commandRunning_ = false;
  qint64 stepStartedMs_ = 0;
  bool finished_ = false;
  int failedAt_ = -1;
  std::unique_ptr<QProcess> command_;
  QTimer timer_;
};

}  // namespace quorvane::testing
