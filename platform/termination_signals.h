#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvane {

// Turns SIGTERM and SIGINT into a request on the event loop, so that the
// program can end cleanly instead of dying mid-write. The handler only
// writes to a pipe; the request is handled on the event loop. A second
// signal while the first is still being handled ends the process at once,
// from the handler itself, so that a quit that hangs can still be cut short.
// Also ignores SIGPIPE. One instance per process.
class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

  // The application ends the process itself from now on; until then the
  // owner of this object quits the event loop on a request.
  void takeOver() { takenOver_ = true; }
  bool takenOver() const { return takenOver_; }

 signals:
  void terminationRequested(int signalNumber);

 private:
  void readSignal();
  QSocketNotifier* notifier_ = nullptr;
  bool takenOver_ = false;
};

}  // namespace quorvane
