#pragma once

// The one entry of the application library (libquorvane-app.so). The runner
// owns the application object and the window; it hands both to appMain and
// runs the event loop, and the library builds everything else inside them.

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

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

// Runs the start-up sequence on the running event loop. `arguments` are the
// command-line arguments without the program name. The task finishes once
// start-up is done; the application then keeps running on the event loop.
// A non-zero result means start-up failed: the message has been printed and
// the runner exits with that status.
QV_APP_EXPORT QCoro::Task<int> appMain(QStringList arguments, AppHost host);

}  // namespace quorvane
