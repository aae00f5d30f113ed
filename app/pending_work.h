#pragma once

// Work the shell starts and nobody awaits (the one-second start step, the
// hot keys' pastes, a notification's response), counted so that quitting
// can let it finish before the event loop ends: a task cut off there would
// never run to its end.

#include <QObject>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PendingWork : public QObject {
  Q_OBJECT
 public:
  // The program's one counter.
  static PendingWork& instance();

  // Held for as long as one piece of work runs.
  class Scope {
   public:
    Scope() { ++PendingWork::instance().running_; }
    ~Scope() { PendingWork::instance().finished(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  int running() const { return running_; }
  // Completes once no work runs.
  QCoro::Task<void> settled();

 signals:
  void idle();

 private:
  void finished();
  int running_ = 0;
};

}  // namespace quorvane
