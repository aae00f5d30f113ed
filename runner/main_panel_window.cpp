#include "runner/main_panel_window.h"

#include "runner/native_channel_handler.h"

#include <QVBoxLayout>

namespace quorvane {

MainPanelWindow::MainPanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), contentView_(new QWidget(this)) {
  setObjectName(QStringLiteral("MainPanelWindow"));
  setWindowTitle(QStringLiteral("Quorvane"));
  contentView_->setObjectName(QStringLiteral("contentView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(contentView_);
  resize(400, 700);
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
  channelHandler_ = std::make_unique<NativeChannelHandler>(this, services);
  channelHandler_->install(*platformChannel_);
}

}  // namespace quorvane
