#pragma once

// The entry of the application library (libquorvane-app.so). The runner
// owns the application object and the window; it hands both to appMain and
// runs the event loop, and the library builds everything else inside them.
// Before it makes the application object, the runner starts the work that
// needs none (StartPreparation).

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <thread>

#define QV_APP_EXPORT __attribute__((visibility("default")))

namespace quorvane {

class BinaryMessenger;
class TerminationSignals;
class WindowFacility;

// What the runner lends the library for the life of the process. The runner
// keeps ownership; the library fills contentView and shows or hides window.
struct AppHost {
  QWidget* window = nullptr;       // the main panel, hidden at launch
  QWidget* contentView = nullptr;  // the library's view inside the panel
  // The library's end of the transport under the native channel; the
  // runner answers the calls sent on it.
  BinaryMessenger* messenger = nullptr;
  // The window facility over `window`, owned by the runner; when null the
  // library makes its own.
  WindowFacility* windowFacility = nullptr;
  // SIGTERM and SIGINT, owned by the runner, which quits the event loop on
  // them until the library takes them over for its own clean quit.
  TerminationSignals* terminationSignals = nullptr;
};

// The start-up work that needs no application object, begun first thing so
// that it runs while the runner makes the application object and the window
// (tens of milliseconds): the Secret Service session for the history's key
// (only when the history is kept encrypted), the font configuration and the
// cryptographic tables of the history's cipher. The runner keeps it until
// it returns; its end waits for the work it started.
class QV_APP_EXPORT StartPreparation {
 public:
  StartPreparation();
  ~StartPreparation();
  StartPreparation(const StartPreparation&) = delete;
  StartPreparation& operator=(const StartPreparation&) = delete;

 private:
  std::thread work_;
};

// Runs the start-up sequence on the running event loop. `arguments` are the
// command-line arguments without the program name. The task finishes once
// start-up is done; the application then keeps running on the event loop.
// A non-zero result means start-up failed: the message has been printed and
// the runner exits with that status.
QV_APP_EXPORT QCoro::Task<int> appMain(QStringList arguments, AppHost host);

}  // namespace quorvane
