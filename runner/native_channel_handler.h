#pragma once

// The runner's side of the native channel: answers the application
// library's calls from the native services.

#include "channel/method_channel.h"
#include "runner/native_services.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace quorvane {

// Starts and stops the screen-edge monitor; the window that owns the
// monitor provides it.
class EdgeMonitorControl {
 public:
  virtual ~EdgeMonitorControl() = default;
  // Reads "onRight", "threshold", "dwellMs" and "cooldownMs" from `settings`
  // when present with the right type (null when the call had no map);
  // returns whether the monitor runs.
  virtual bool startEdgeMonitor(const ChannelMap* settings) = 0;
  virtual void stopEdgeMonitor() = 0;
};

class NativeChannelHandler {
 public:
  // The handler answers only while `window` lives; it holds it weakly.
  // `services` must outlive the handler; `edgeMonitor` may be null, and
  // "startEdgeMonitor" then replies false.
  NativeChannelHandler(QObject* window, NativeServices& services, EdgeMonitorControl* edgeMonitor = nullptr);

  // The methods in the order they are matched (first match wins, exact
  // case). Any other name is not implemented.
  static QStringList methodNames();

  QCoro::Task<MethodResult> handle(MethodCall call);

  // Installs handle() as the channel's call handler.
  void install(MethodChannel& channel);

 private:
  QPointer<QObject> window_;
  NativeServices& services_;
  EdgeMonitorControl* edgeMonitor_;
};

}  // namespace quorvane
