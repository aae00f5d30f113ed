#include "app/history_screen.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "app/clipboard_providers.h"
#include "app/settings_effects.h"
#include "app/start_services.h"
#include "app/window_presentation.h"
#include "clipboard/clipboard_service.h"
#include "clipboard/entry_actions.h"
#include "history/filter_state.h"
#include "history/filtered_history.h"
#include "history/persistence_service.h"
#include "i18n/app_texts.h"
#include "i18n/language_settings.h"
#include "platform/mail_composer.h"
#include "screens/about/about_page.h"
#include "screens/common/layout_direction.h"
#include "screens/dialogs/question_dialogs.h"
#include "screens/history/history_page.h"
#include "screens/settings/panel_settings_dialogs.h"
#include "screens/settings/setter_controls.h"
#include "screens/settings/settings_page.h"
#include "settings/settings_notifier.h"
#include "settings/settings_setters.h"

#include <QApplication>
#include <QMimeData>
#include <QPointer>

namespace quorvane {

const Provider<FilterNotifier> filterProvider{QStringLiteral("filterProvider"),
                                              [](ProviderContainer&) { return std::make_shared<FilterNotifier>(); }};

const Provider<FilteredHistoryNotifier> filteredHistoryProvider{
    QStringLiteral("filteredHistoryProvider"), [](ProviderContainer& c) {
      return std::make_shared<FilteredHistoryNotifier>(c.read(historyNotifierProvider), c.read(filterProvider));
    }};

QWidget* makeHistoryScreen(AppRoot& root) {
  ProviderContainer& c = *appContainer();
  followLanguageDirection();
  ClipboardService& clipboard = c.read(clipboardServiceProvider);
  SettingsNotifier& settings = c.read(settingsProvider);
  PersistenceService& persistence = c.read(persistenceProvider);
  PasteFlow* paste = &clipboard.paste();
  SystemClipboard* system = &clipboard.clipboard();

  HistoryPage::Services services;
  services.history = &c.read(historyNotifierProvider);
  services.filter = &c.read(filterProvider);
  services.filtered = &c.read(filteredHistoryProvider);
  services.settings = &settings;
  services.clipboardState = &clipboard.state();
  services.imagesFolder = persistence.imagesFolder();
  services.writeEntry = [paste](ClipboardEntry entry) { return paste->writeEntryToClipboard(std::move(entry)); };
  services.emptyClipboard = [system] { return clearSystemClipboard(*system); };
  services.clipboard = system;
  static XdgEmailComposer mail;
  services.mail = &mail;
  services.startCompaction = [&persistence] { persistence.startCompaction(); };
  services.showWindow = [] { showMainWindow(); };
  services.hideWindow = [] { hideMainWindow(); };
  SettingsSetters* setters = &c.read(settingsSettersProvider);
  services.setKeepOnTop = [setters](bool on) {
    QCoro::Task<Result<void>> setting = setters->setKeepOnTop(on);
    Q_UNUSED(setting);
  };
  // The settings and about pages over the history page, and the clear
  // dialog inside the panel. The pages' controls are the program's setters.
  auto controls = std::make_shared<SetterControls>(c.read(settingsSettersProvider));
  auto pageGuard = std::make_shared<QPointer<HistoryPage>>();
  auto dialogs = std::make_shared<QPointer<PanelSettingsDialogs>>();
  const auto pageServices = [&c, &root, &settings, controls, pageGuard]() {
    SettingsPageServices s;
    s.settings = &settings;
    s.controls = controls.get();
    s.accentColor = c.read(accentColorProvider);
    s.version = c.read(appVersionProvider);
    s.push = [&root](QWidget* page) { root.push(page); };
    s.back = [&root] { root.pop(); };
    s.clearHistory = [pageGuard](QWidget*) {
      if (HistoryPage* home = *pageGuard) QCoro::connect(home->runClearFlow(), home, [] {});
    };
    return s;
  };
  services.openSettings = [&root, pageServices, dialogs] {
    auto* settingsPage = new SettingsPage(pageServices());
    if (*dialogs) (*dialogs)->setSettingsPage(settingsPage);
    root.push(settingsPage);
  };
  services.openAbout = [&root, pageServices] { root.push(new AboutPage(pageServices())); };
  services.askClearChoice = [pageGuard]() -> QCoro::Task<std::optional<int>> {
    QPointer<HistoryPage> home = *pageGuard;
    if (!home) co_return std::nullopt;
    QCoro::Task<std::optional<int>> asking = askClearHistoryChoice(home);
    co_return co_await asking;
  };

  auto* page = new HistoryPage(std::move(services));
  QPointer<HistoryPage> guard = page;
  *pageGuard = page;
  // The setters' confirmation, prompt and notices appear in this panel.
  auto* panelDialogs = new PanelSettingsDialogs(page, page);
  *dialogs = panelDialogs;
  setSettingsDialogs(panelDialogs);
  QObject::connect(panelDialogs, &QObject::destroyed, [] { setSettingsDialogs(nullptr); });
  paste->setShowAccessibilityDialog([guard]() -> QCoro::Task<bool> {
    if (!guard) co_return false;
    QCoro::Task<bool> asking = askAccessibilityPermission(guard);
    co_return co_await asking;
  });
  paste->setShowNotice([guard](const QString& text) {
    if (guard) guard->showPanelNotice(text);
  });
  paste->setMounted([guard] { return !guard.isNull(); });
  // The home start-up steps: theme, hot keys, edge trigger, the first show a
  // second later, sleep and wake, notifications (once per run).
  QObject::connect(page, &HistoryPage::firstFrameShown, page, [host = root.host()] { startServicesOnce(host); });
  return page;
}

}  // namespace quorvane
