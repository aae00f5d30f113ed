#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvane {

// Turns SIGTERM and SIGINT into a clean quit of the event loop, so that the
// program leaves exec() and tears down normally instead of dying mid-write.
// The handler only writes to a pipe; the quit happens on the event loop.
// Also ignores SIGPIPE. One instance per process.
class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 signals:
  void terminationRequested(int signalNumber);

 private:
  void readSignal();
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorvane
