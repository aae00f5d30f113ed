/*
 * Plugs the program's language, tray, window and home screen functions into the slots runStartup
 * works through; startServices stays empty, so that step is skipped.
 */
#include "app/startup_steps.h"

#include "app/history_screen.h"
#include "app/tray_helper.h"
#include "app/window_setup.h"
#include "i18n/language_settings.h"
#include "platform/preferences_store.h"
#include "screens/history/history_page.h"
#include "settings/settings_preferences.h"

namespace quorvane {

StartupSteps defaultStartupSteps() {
  StartupSteps steps;
  steps.applySavedLanguage = [](const PreferencesStore& preferences) -> QCoro::Task<void> {
    QCoro::Task<void> choosing = initLocaleFromPreference(preferences.getString(QString::fromLatin1(prefkey::kLocale)));
    co_await choosing;
  };
  steps.loadLanguages = [] { return loadLanguagesAtStartup(); };
  steps.initTray = [](AppHost) -> QCoro::Task<void> {
    // A throw from this plain call becomes the task's error, rethrown where runStartup awaits it
    // and logs the tray failure.
    initTray(systemTray());
    co_return;
  };
  steps.initWindow = initWindow;
  steps.attachPanel = attachPanelToRoot;
  steps.homeScreen = makeHistoryScreen;
  steps.prepareHomeScreen = [] { HistoryPage::prepareFonts(); };
  return steps;
}

}  // namespace quorvane
