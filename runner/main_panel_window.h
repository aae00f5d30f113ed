#pragma once

#include "channel/method_channel.h"

#include <QWidget>

#include <memory>

namespace quorvane {

class EdgeMonitor;
class NativeChannelHandler;
class PointerSource;
class X11WindowFacility;
class NativeServices;

// The one panel window of the program. It is created hidden and stays hidden
// until the application library shows it; its content view is where the
// library builds its interface.
class MainPanelWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainPanelWindow(QWidget* parent = nullptr);
  ~MainPanelWindow() override;

  QWidget* contentView() const { return contentView_; }

  // Opens the native channel on the runner's end of the messenger and
  // answers it from `services`, which must outlive the window. A channel
  // opened before is closed first.
  void openPlatformChannel(BinaryMessenger& messenger, NativeServices& services);
  MethodChannel* platformChannel() const { return platformChannel_.get(); }
  // The screen-edge monitor behind "startEdgeMonitor"; it reports over the
  // platform channel.
  EdgeMonitor& edgeMonitor() const { return *edgeMonitor_; }
  // The window facility over this window, lent to the application library.
  X11WindowFacility* windowFacility() const { return windowFacility_; }

 private:
  QWidget* contentView_;
  X11WindowFacility* windowFacility_ = nullptr;
  std::unique_ptr<PointerSource> pointer_;
  std::unique_ptr<EdgeMonitor> edgeMonitor_;
  std::unique_ptr<MethodChannel> platformChannel_;
  std::unique_ptr<NativeChannelHandler> channelHandler_;
};

}  // namespace quorvane
