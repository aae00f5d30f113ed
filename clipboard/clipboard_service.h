#pragma once

// The capture and paste road assembled for the running program: the system
// clipboard and its watcher, the clipboard state notifier, capture into the
// history and the paste flows. Start-up makes one and keeps it for the run.

#include "clipboard/clipboard_state_notifier.h"
#include "clipboard/history_capture.h"
#include "clipboard/paste_flow.h"
#include "history/history_notifier.h"
#include "platform/clipboard_watcher.h"
#include "platform/system_clipboard.h"

#include <QObject>

#include <memory>

namespace quorvane {

class PersistenceService;
class MethodChannel;

class ClipboardService : public QObject {
  Q_OBJECT
 public:
  struct Services {
    PersistenceService* persistence = nullptr;
    HistoryNotifier* history = nullptr;
    // The native channel to the runner; none: no source application and no
    // synthesized paste.
    const MethodChannel* channel = nullptr;
    std::function<SettingsState()> settings;
    std::function<bool()> notificationsAvailable;
    std::function<void(const CopyNotification&)> showNotification;
    // For the paste flows (see PasteFlow::Services).
    std::function<bool()> mounted;
    std::function<void()> showWindow;
    std::function<QCoro::Task<bool>()> showAccessibilityDialog;
    std::function<void(const QString&)> showNotice;
  };

  // Watches the clipboard from now on. Needs a running QGuiApplication; the
  // persistence service, the history and the channel must outlive it.
  explicit ClipboardService(Services services, QObject* parent = nullptr);
  ~ClipboardService() override;

  ClipboardStateNotifier& state() { return *state_; }
  // Clipboard changes are no longer taken from now on (quitting).
  void stopWatching();
  PasteFlow& paste() { return *paste_; }
  SystemClipboard& clipboard() { return clipboard_; }

 private:
  QtSystemClipboard clipboard_;
  std::unique_ptr<HistoryCapture> capture_;
  std::unique_ptr<ClipboardStateNotifier> state_;
  std::unique_ptr<PasteFlow> paste_;
  QtClipboardWatcher* watcher_;
};

}  // namespace quorvane
