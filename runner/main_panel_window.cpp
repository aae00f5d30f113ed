#include "runner/main_panel_window.h"

#include "platform/clock.h"
#include "platform/x11_pointer.h"
#include "platform/x11_window.h"
#include "runner/edge_monitor.h"
#include "runner/native_channel_handler.h"

#include <QGuiApplication>
#include <QScreen>

#include <QVBoxLayout>

namespace quorvane {

MainPanelWindow::MainPanelWindow(QWidget* parent)
    : QWidget(parent, X11WindowFacility::panelWindowFlags()),
      contentView_(new QWidget(this)),
      pointer_(std::make_unique<X11PointerSource>()),
      edgeMonitor_(std::make_unique<EdgeMonitor>(
          systemClock(),
          []() -> std::optional<QRectF> {
            const QScreen* screen = QGuiApplication::primaryScreen();
            if (screen == nullptr) return std::nullopt;
            return QRectF(screen->geometry());
          },
          pointer_.get())) {
  setObjectName(QStringLiteral("MainPanelWindow"));
  setWindowTitle(QStringLiteral("Quorvane"));
  contentView_->setObjectName(QStringLiteral("contentView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(contentView_);
  resize(400, 700);
  windowFacility_ = new X11WindowFacility(this);
  // The native window exists from the start (the window facility positions
  // it before the first show) but is not mapped.
  winId();
}

MainPanelWindow::~MainPanelWindow() {
  if (platformChannel_) platformChannel_->setMethodCallHandler({});
}

void MainPanelWindow::openPlatformChannel(BinaryMessenger& messenger, NativeServices& services) {
  if (platformChannel_) platformChannel_->setMethodCallHandler({});
  platformChannel_ = std::make_unique<MethodChannel>(QString::fromLatin1(kNativeChannelName), messenger);
  channelHandler_ = std::make_unique<NativeChannelHandler>(this, services, edgeMonitor_.get());
  edgeMonitor_->setSendEdgeTrigger([channel = platformChannel_.get()](bool onRight) {
    channel->notify(QStringLiteral("edgeTrigger"), ChannelMap{{"onRight", onRight}});
  });
  channelHandler_->install(*platformChannel_);
}

}  // namespace quorvane
