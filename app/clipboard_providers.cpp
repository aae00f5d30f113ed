/*
 * Wires the history, the clipboard service and its state notifier together. Reading one provider
 * builds what it depends on through the same container: the service pulls in the settings, the
 * persistence and the history.
 */
#include "app/clipboard_providers.h"

#include "app/app_providers.h"
#include "app/shell_services.h"
#include "app/window_setup.h"
#include "clipboard/clipboard_service.h"
#include "history/history_notifier.h"
#include "history/persistence_service.h"
#include "settings/settings_notifier.h"

namespace quorvane {

const Provider<HistoryNotifier> historyNotifierProvider{
    QStringLiteral("historyNotifierProvider"),
    [](ProviderContainer& c) { return std::make_shared<HistoryNotifier>(c.read(persistenceProvider)); }};

const Provider<ClipboardService> clipboardServiceProvider{
    QStringLiteral("clipboardServiceProvider"), [](ProviderContainer& c) {
      // The pointer is captured so that each call of `.settings` reads the state of that moment.
      // The notifier must outlive the service.
      SettingsNotifier* settings = &c.read(settingsProvider);
      // nativeChannel() is called once, as the service is built, so the window step has to come
      // before the first read.
      return std::make_shared<ClipboardService>(
          ClipboardService::Services{.persistence = &c.read(persistenceProvider),
                                     .history = &c.read(historyNotifierProvider),
                                     .channel = nativeChannel(),
                                     .settings = [settings] { return settings->state(); },
                                     .notificationsAvailable = [] { return notificationsAvailable(); },
                                     .showNotification = [](const CopyNotification& n) { showCopyNotification(n); }});
    }};

const Provider<ClipboardStateNotifier> clipboardStateProvider{
    QStringLiteral("clipboardStateProvider"), [](ProviderContainer& c) {
      // An aliasing shared_ptr over an empty owner points at the notifier without ever deleting
      // it.
      ClipboardService& service = c.read(clipboardServiceProvider);
      // The notifier lives inside the service, which the container keeps.
      return std::shared_ptr<ClipboardStateNotifier>(std::shared_ptr<void>(), &service.state());
    }};

}  // namespace quorvane
