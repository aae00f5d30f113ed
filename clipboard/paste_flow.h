#pragma once

// Writing entries back and pasting them: the accessibility check with its
// one dialog, the synthesized paste, paste previous and paste sequentially.

#include "channel/method_channel.h"
#include "clipboard/clipboard_state_notifier.h"
#include "history/history_notifier.h"
#include "platform/system_clipboard.h"
#include "settings/settings_state.h"

#include <functional>
#include <optional>

namespace quorvane {

// The entry paste previous uses (entries newest first; `currentId` is the
// history id of the clipboard state): the only entry; the second when there
// is no current id or it is not in the list; else the one after the current
// one, the second again after the last. None for an empty list.
std::optional<ClipboardEntry> pickPreviousEntry(const QList<ClipboardEntry>& entries, std::optional<qint64> currentId);

class PasteFlow {
 public:
  struct Services {
    const MethodChannel* channel = nullptr;
    SystemClipboard* clipboard = nullptr;
    HistoryNotifier* history = nullptr;
    ClipboardStateNotifier* clipboardState = nullptr;
    std::function<SettingsState()> settings;
    QString imagesFolder;
    // Whether the application's context is still mounted.
    std::function<bool()> mounted = [] { return true; };
    std::function<void()> showWindow;
    // The accessibility permission dialog; true when the user chose to open
    // the settings.
    std::function<QCoro::Task<bool>()> showAccessibilityDialog;
    // A transient notice with a message for the user.
    std::function<void(const QString&)> showNotice;
  };

  explicit PasteFlow(Services services);

  // Where failures are shown from now on (the history screen, once it is up).
  void setShowNotice(std::function<void(const QString&)> showNotice) { s_.showNotice = std::move(showNotice); }
  // Whether the application's context is mounted, from now on.
  void setMounted(std::function<bool()> mounted) { s_.mounted = std::move(mounted); }
  void setShowAccessibilityDialog(std::function<QCoro::Task<bool>()> show) {
    s_.showAccessibilityDialog = std::move(show);
  }

  // Writes the entry; a failure is shown as a notice while mounted. True
  // when the entry is on the clipboard: only then may it be pasted.
  QCoro::Task<bool> writeEntryToClipboard(ClipboardEntry entry);
  QCoro::Task<bool> ensureAccessibilityPermission();
  QCoro::Task<void> simulatePaste();
  QCoro::Task<void> pastePrevious();
  QCoro::Task<void> pasteSequentially();

 private:
  bool mounted() const { return !s_.mounted || s_.mounted(); }

  Services s_;
  bool permissionDialogOpen_ = false;
  std::optional<qint64> sequenceHash_;
  std::optional<qint64> sequenceNextId_;
};

}  // namespace quorvane
