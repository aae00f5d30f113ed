#include "clipboard/clipboard_service.h"

#include "channel/method_channel.h"
#include "clipboard/source_app.h"
#include "history/persistence_service.h"

namespace quorvane {

ClipboardService::ClipboardService(Services s, QObject* parent)
    : QObject(parent), watcher_(new QtClipboardWatcher(this)) {
  PersistenceService* persistence = s.persistence;
  capture_ = std::make_unique<HistoryCapture>(
      HistoryCapture::Services{.history = s.history,
                               .settings = s.settings,
                               .nextEntryId = [persistence] { return persistence->nextEntryId(); },
                               .imagesFolder = persistence->imagesFolder(),
                               .notificationsAvailable = s.notificationsAvailable,
                               .showNotification = s.showNotification});
  const MethodChannel* channel = s.channel;
  ClipboardStateNotifier::FrontAppName frontApp;
  if (channel) frontApp = [channel] { return frontAppNameFromRunner(*channel); };
  HistoryCapture* capture = capture_.get();
  state_ = std::make_unique<ClipboardStateNotifier>(
      clipboard_, std::move(frontApp), [capture](ClipboardState state, std::optional<QString> app) {
        return capture->addClipboardStateToHistory(std::move(state), std::move(app));
      });
  PasteFlow::Services pasteServices{.channel = channel,
                                    .clipboard = &clipboard_,
                                    .history = s.history,
                                    .clipboardState = state_.get(),
                                    .settings = s.settings,
                                    .imagesFolder = persistence->imagesFolder(),
                                    .showWindow = s.showWindow,
                                    .showAccessibilityDialog = s.showAccessibilityDialog,
                                    .showNotice = s.showNotice};
  if (s.mounted) pasteServices.mounted = s.mounted;
  paste_ = std::make_unique<PasteFlow>(std::move(pasteServices));
  ClipboardStateNotifier* notifier = state_.get();
  connect(watcher_, &ClipboardWatcher::changed, this, [notifier] { notifier->onClipboardChanged(); });
}

ClipboardService::~ClipboardService() = default;

void ClipboardService::stopWatching() { disconnect(watcher_, nullptr, this, nullptr); }

}  // namespace quorvane
