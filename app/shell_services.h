#pragma once

// The desktop services of the running program, one each for the process:
// the global hot keys with their three actions, the notifications with
// their response, and the sleep facility with its events.

#include "clipboard/history_capture.h"
#include "settings/settings_state.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvane {

class DesktopNotifications;
class HotkeyHelper;
class TerminationSignals;

// Hot keys: toggle the panel, paste previous, paste sequentially.
HotkeyHelper& hotkeyHelper();
// Registers the three hot keys of `state` (see HotkeyHelper).
QCoro::Task<void> registerHotkeysFromSettings(SettingsState state);
// Lets every hot key go (quitting).
void releaseGlobalHotkeys();

// Notifications on the session bus, and whether their initialisation found a
// server. The copy notification and the response go through these.
DesktopNotifications& desktopNotifications();
bool notificationsAvailable();
QCoro::Task<bool> initNotifications();
void showCopyNotification(const CopyNotification& notification);
// What answering an activated notification reaches.
struct NotificationResponseServices {
  std::function<void()> showWindow;
  std::function<std::optional<qint64>()> clipboardEntryId;  // the clipboard state's history id
  std::function<QList<ClipboardEntry>()> entries;
  std::function<bool()> mounted;
  std::function<QCoro::Task<bool>(ClipboardEntry)> writeEntry;
  std::function<void()> refreshFocus;
};

// The user activated a notification whose payload is `payload`: the panel is
// shown and, when the payload is the id of an entry other than the one on
// the clipboard, that entry is written to the clipboard while the screen is
// mounted; then the screen takes the focus again.
QCoro::Task<void> answerNotificationResponse(QString payload, NotificationResponseServices services);
// The same over the running program.
QCoro::Task<void> handleNotificationResponse(QString payload);

// Listens to the sleep facility: waking re-reads the clipboard, a request to
// terminate quits. `termination` is the runner's, taken over here.
QCoro::Task<bool> listenToSleepEvents(TerminationSignals* termination);

}  // namespace quorvane
