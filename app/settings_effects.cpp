#include "app/settings_effects.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "app/clipboard_providers.h"
#include "app/shell_services.h"
#include "app/startup.h"
#include "app/tray_helper.h"
#include "app/window_setup.h"
#include "channel/method_channel.h"
#include "clipboard/clipboard_service.h"
#include "clipboard/clipboard_state_notifier.h"
#include "history/history_notifier.h"
#include "history/persistence_service.h"
#include "i18n/language_settings.h"
#include "platform/clock.h"
#include "platform/desktop_notifications.h"
#include "platform/logging.h"
#include "platform/x11_theme_hint.h"

#include <stdexcept>

namespace quorvane {
namespace {

// Until the settings screen brings its dialogs: nothing is confirmed, and a
// notice is logged.
class NoSettingsDialogs final : public SettingsDialogs {
 public:
  bool screenShown() const override { return false; }
  QCoro::Task<bool> confirmEncryptionChange(bool) override { co_return false; }
  QCoro::Task<bool> promptNotificationsPermission() override { co_return false; }
  void showNotice(const QString& message) override { Logger::get(QStringLiteral("Init")).info(message); }
};

SettingsDialogs* gDialogs = nullptr;

// What the setters hold: asks whichever dialogs are installed at the time.
class InstalledSettingsDialogs final : public SettingsDialogs {
 public:
  bool screenShown() const override { return current().screenShown(); }
  QCoro::Task<bool> confirmEncryptionChange(bool enable) override { return current().confirmEncryptionChange(enable); }
  QCoro::Task<bool> promptNotificationsPermission() override { return current().promptNotificationsPermission(); }
  void showNotice(const QString& message) override { current().showNotice(message); }

 private:
  static SettingsDialogs& current() {
    static NoSettingsDialogs none;
    return gDialogs ? *gDialogs : none;
  }
};

const MethodChannel& channel() {
  const MethodChannel* c = nativeChannel();
  if (c == nullptr) throw std::runtime_error("no native channel");
  return *c;
}

}  // namespace

SettingsDialogs& settingsDialogs() {
  static InstalledSettingsDialogs installed;
  return installed;
}

void setSettingsDialogs(SettingsDialogs* dialogs) { gDialogs = dialogs; }

void applyWindowBrightnessNow() {
  AppRoot* root = appRoot();
  if (root == nullptr) return;
  setWindowThemeVariant(root->host().window, root->darkActive());
}

QCoro::Task<void> checkNotificationPermission() { co_return; }

SettingsEffects programSettingsEffects() {
  SettingsEffects e;
  e.registerHotkeys = [](SettingsState state) { return registerHotkeysFromSettings(std::move(state)); };
  e.applyLocale = [](std::optional<QString> tag) { return initLocaleFromPreference(std::move(tag)); };
  e.rebuildTray = [] { rebuildTray(); };
  e.applyWindowBrightness = [] { applyWindowBrightnessNow(); };
  e.requestNotificationPermission = [](bool) -> QCoro::Task<bool> { co_return true; };
  e.notificationsInitialised = [] { return notificationsAvailable(); };
  e.cancelAllNotifications = [] { return desktopNotifications().cancelAll(); };
  // The edge monitor and the panel's place follow the state by themselves
  // (attachPanelToRoot), so the setters leave them to that.
  e.launchAtLoginIsEnabled = []() -> QCoro::Task<std::optional<bool>> {
    QCoro::Task<MethodResult> asking = channel().invokeMethod(QStringLiteral("launchAtLoginIsEnabled"));
    const MethodResult reply = co_await asking;
    if (!reply.isSuccess()) throw std::runtime_error(reply.describe().toStdString());
    co_return reply.value().toBool();
  };
  e.setLaunchAtLogin = [](bool enable) -> QCoro::Task<void> {
    ChannelMap arguments;
    arguments.insert(ChannelValue(QStringLiteral("enable")), ChannelValue(enable));
    QCoro::Task<MethodResult> changing =
        channel().invokeMethod(QStringLiteral("launchAtLoginEnable"), ChannelValue(arguments));
    const MethodResult reply = co_await changing;
    if (!reply.isSuccess()) throw std::runtime_error(reply.describe().toStdString());
  };
  e.clipboardEntrySourceApp = []() -> std::optional<QString> {
    ProviderContainer& c = *appContainer();
    if (!c.read(clipboardStateProvider).state().historyId()) return std::nullopt;
    const QList<ClipboardEntry>& entries = c.read(historyNotifierProvider).state();
    if (entries.isEmpty()) return std::nullopt;
    return entries.first().appName();
  };
  e.removeAllEntries = []() -> QCoro::Task<Result<void>> {
    QCoro::Task<Result<void>> removing =
        appContainer()->read(historyNotifierProvider).dispatch(RemoveHistoryEntriesAction{[](const ClipboardEntry&) {
          return true;
        }});
    co_return co_await removing;
  };
  e.resetHistoryStore = [](bool encrypt) -> QCoro::Task<HistoryStoreMode> {
    PersistenceService& persistence = appContainer()->read(persistenceProvider);
    QCoro::Task<void> resetting = persistence.resetHistoryStore(encrypt);
    co_await resetting;
    if (persistence.isInMemory()) co_return HistoryStoreMode::InMemory;
    co_return persistence.historyBox()->name() == PersistenceService::kEncryptedBoxName.toStdString()
        ? HistoryStoreMode::Encrypted
        : HistoryStoreMode::Plain;
  };
  e.recaptureClipboard = [](std::optional<QString> sourceApp) -> QCoro::Task<void> {
    QCoro::Task<void> reading = appContainer()
                                    ->read(clipboardStateProvider)
                                    .dispatch(ClipboardChangedAction{.force = true, .sourceApp = std::move(sourceApp)});
    co_await reading;
  };
  return e;
}

QCoro::Task<bool> syncLaunchAtLogin(bool wanted) {
  const SettingsEffects effects = programSettingsEffects();
  QCoro::Task<Result<void>> syncing = quorvane::syncLaunchAtLogin(effects, wanted);
  const Result<void> synced = co_await syncing;
  co_return synced.ok();
}

const Provider<SettingsSetters> settingsSettersProvider{
    QStringLiteral("settingsSettersProvider"), [](ProviderContainer& c) {
      return std::make_shared<SettingsSetters>(c.read(settingsProvider), settingsDialogs(), programSettingsEffects(),
                                               systemClock());
    }};

}  // namespace quorvane
