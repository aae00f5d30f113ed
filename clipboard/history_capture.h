#pragma once

// Turns a captured clipboard state into an entry of the history.

#include "clipboard/clipboard_state.h"
#include "history/history_notifier.h"
#include "settings/settings_state.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace quorvane {

// The local notification announcing a new entry.
struct CopyNotification {
  int id = 0;  // every copy notification replaces the previous one
  QString body;
  QString payload;  // the entry id in decimal
  bool sound = false;
  QString category = QStringLiteral("clipboard_history");
};

// The body of a copy notification for an entry: the base names of its files
// one a line; for an image the caption of its stored file; else its text
// trimmed, cut to 512 characters and with every run of white space made one
// space ("-" without text).
QString copyNotificationBody(const ClipboardEntry& entry, const QString& imagesFolder);

// The text an entry keeps of a captured state: its plain text, or, for a
// copy that offers only HTML (no plain text, image or files), the plain text
// of that HTML, so that the entry can be shown and pasted even when the HTML
// itself is not kept. None when there is neither.
std::optional<QString> capturedText(const ClipboardState& state);

class HistoryCapture {
 public:
  struct Services {
    HistoryNotifier* history = nullptr;
    // The settings as they are now.
    std::function<SettingsState()> settings;
    // The next entry id of the persistence service; fails when no id can be
    // had (the capture then stores nothing).
    std::function<Result<qint64>()> nextEntryId;
    QString imagesFolder;
    // Whether notifications can be shown; empty means never.
    std::function<bool()> notificationsAvailable;
    std::function<void(const CopyNotification&)> showNotification;
    // The capture time; local time now unless a test sets it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
  };

  explicit HistoryCapture(Services services);

  // Adds a non-empty state to the history and gives the id of its entry.
  // Gives none when the state is empty, its kind is ignored by the settings,
  // no entry id can be had, its image cannot be stored, or the history could
  // not save it (the image stored for it is then removed again).
  QCoro::Task<std::optional<qint64>> addClipboardStateToHistory(ClipboardState state, std::optional<QString> sourceApp);

 private:
  Services s_;
};

}  // namespace quorvane
