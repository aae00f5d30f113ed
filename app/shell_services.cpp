#include "app/shell_services.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "app/clipboard_providers.h"
#include "app/hotkey_helper.h"
#include "app/pending_work.h"
#include "app/quit_app.h"
#include "app/startup.h"
#include "app/window_presentation.h"
#include "clipboard/clipboard_service.h"
#include "clipboard/clipboard_state_notifier.h"
#include "history/history_notifier.h"
#include "i18n/app_texts.h"
#include "i18n/language_settings.h"
#include "platform/desktop_notifications.h"
#include "platform/global_hotkeys.h"
#include "platform/logging.h"
#include "platform/sleep_events.h"

#include <QDBusConnection>
#include <QWidget>

#include <memory>

namespace quorvane {
namespace {

ClipboardService* clipboardService() {
  ProviderContainer* container = appContainer();
  return container ? &container->read(clipboardServiceProvider) : nullptr;
}

bool gNotificationsAvailable = false;

// Runs `task` to its end while counted as pending work.
QCoro::Task<void> tracked(QCoro::Task<void> task) {
  const PendingWork::Scope pending;
  co_await task;
}

}  // namespace

HotkeyHelper& hotkeyHelper() {
  // Both live as long as the process: the grabs belong to the toolkit's X
  // connection, which is gone by the time static objects are destroyed.
  static GlobalHotkeys* facility = makeSystemGlobalHotkeys().release();
  static HotkeyHelper* helper =
      new HotkeyHelper(*facility, HotkeyHelper::Actions{
                                      .toggleWindow = [] { toggleMainWindow(); },
                                      .pastePrevious =
                                          [] {
                                            if (ClipboardService* s = clipboardService()) {
                                              QCoro::Task<void> pasting = tracked(s->paste().pastePrevious());
                                              Q_UNUSED(pasting);
                                            }
                                          },
                                      .pasteSequentially =
                                          [] {
                                            if (ClipboardService* s = clipboardService()) {
                                              QCoro::Task<void> pasting = tracked(s->paste().pasteSequentially());
                                              Q_UNUSED(pasting);
                                            }
                                          },
                                  });
  return *helper;
}

QCoro::Task<void> registerHotkeysFromSettings(SettingsState state) {
  QCoro::Task<void> registering = hotkeyHelper().registerGlobalHotkeys(state.showHotkeyMain, state.pastePreviousHotkey,
                                                                       state.pasteSequentialHotkey);
  co_await registering;
}

void releaseGlobalHotkeys() { hotkeyHelper().releaseAll(); }

DesktopNotifications& desktopNotifications() {
  static DesktopNotifications* notifications = [] {
    auto* n = new DesktopNotifications(QDBusConnection::sessionBus());  // lives as long as the process
    QObject::connect(n, &DesktopNotifications::responded, n, [](const QString& payload) {
      QCoro::Task<void> handling = tracked(handleNotificationResponse(payload));
      Q_UNUSED(handling);
    });
    return n;
  }();
  return *notifications;
}

bool notificationsAvailable() { return gNotificationsAvailable; }

QCoro::Task<bool> initNotifications() {
  QCoro::Task<bool> initializing = desktopNotifications().initialize();
  gNotificationsAvailable = co_await initializing;
  co_return gNotificationsAvailable;
}

void showCopyNotification(const CopyNotification& notification) {
  const std::shared_ptr<const AppTexts> texts = currentAppTexts();
  QCoro::Task<bool> showing = desktopNotifications().show(NotificationRequest{.summary = texts->appName(),
                                                                              .body = notification.body,
                                                                              .payload = notification.payload,
                                                                              .category = notification.category,
                                                                              .sound = notification.sound});
  Q_UNUSED(showing);
}

QCoro::Task<void> answerNotificationResponse(QString payload, NotificationResponseServices s) {
  if (s.showWindow) s.showWindow();
  bool ok = false;
  const qint64 id = payload.toLongLong(&ok);
  const std::optional<qint64> current = s.clipboardEntryId ? s.clipboardEntryId() : std::nullopt;
  if (ok && id != current && (!s.mounted || s.mounted()) && s.entries && s.writeEntry) {
    for (const ClipboardEntry& entry : s.entries()) {
      if (entry.id() != id) continue;
      QCoro::Task<bool> writing = s.writeEntry(entry);
      co_await writing;
      break;
    }
  }
  if (s.refreshFocus) s.refreshFocus();
}

QCoro::Task<void> handleNotificationResponse(QString payload) {
  ClipboardService* service = clipboardService();
  NotificationResponseServices s;
  s.showWindow = [] { showMainWindow(); };
  if (service != nullptr) {
    s.clipboardEntryId = [service] { return service->state().state().historyId(); };
    s.entries = [] { return appContainer()->read(historyNotifierProvider).state(); };
    s.mounted = [] { return appRoot() != nullptr; };
    s.writeEntry = [service](ClipboardEntry entry) { return service->paste().writeEntryToClipboard(std::move(entry)); };
  }
  s.refreshFocus = [] {
    if (AppRoot* root = appRoot()) {
      if (QWidget* screen = root->currentScreen()) screen->setFocus();
    }
  };
  QCoro::Task<void> answering = answerNotificationResponse(std::move(payload), std::move(s));
  co_await answering;
}

QCoro::Task<bool> listenToSleepEvents(TerminationSignals* termination) {
  static SleepEvents* events = [termination] {
    auto* e = new SleepEvents(QDBusConnection::systemBus(), termination);  // lives as long as the process
    QObject::connect(e, &SleepEvents::event, e, [](SleepEvent event) {
      Logger::get(QStringLiteral("Init")).fine(QStringLiteral("Sleep event: ") + sleepEventName(event));
      if (event == SleepEvent::TerminateApp) {
        quitApp();
        return;
      }
      if (ClipboardService* service = clipboardService()) {
        QCoro::Task<void> reading = service->state().dispatch(ClipboardChangedAction{.force = false});
        Q_UNUSED(reading);
      }
    });
    return e;
  }();
  QCoro::Task<bool> listening = events->listen();
  co_return co_await listening;
}

}  // namespace quorvane
