/*
 * Defines the application's providers and the pointer through which the rest of the program
 * reaches their container. Some have builders that fail until start-up overrides them, the others
 * build their own value. The settings are built from the preferences, so that override must be in
 * place before the settings are first read.
 */
#include "app/app_providers.h"

#include "platform/preferences_store.h"
#include "settings/settings_notifier.h"
#include "settings/settings_preferences.h"

namespace quorvane {
namespace {
// Not owned: whoever sets it must keep the container alive while it is set here.
ProviderContainer* gContainer = nullptr;
}  // namespace

const Provider<PersistenceService> persistenceProvider{
    QStringLiteral("persistenceProvider"),
    Provider<PersistenceService>::failing("persistenceProvider not initialized")};

const Provider<PreferencesStore> preferencesProvider{
    QStringLiteral("preferencesProvider"), Provider<PreferencesStore>::failing("preferencesProvider not initialized")};

const Provider<QStringList> launchArgumentsProvider{QStringLiteral("launchArgumentsProvider"),
                                                    [](ProviderContainer&) { return std::make_shared<QStringList>(); }};

// An override holding an empty optional says that no accent is known, which is different from
// having no override.
const Provider<std::optional<QColor>> accentColorProvider{QStringLiteral("accentColorProvider"),
                                                          Provider<std::optional<QColor>>::failing("not initialized")};

const Provider<SettingsNotifier> settingsProvider{QStringLiteral("settingsProvider"), [](ProviderContainer& c) {
                                                    return std::make_shared<SettingsNotifier>(
                                                        c.read(preferencesProvider), deviceLanguage());
                                                  }};

// QV_VERSION must expand to a string literal, since QStringLiteral builds its data at compile
// time.
const Provider<QString> appVersionProvider{QStringLiteral("appVersionProvider"), [](ProviderContainer&) {
                                             return std::make_shared<QString>(QStringLiteral(QV_VERSION));
                                           }};

ProviderContainer* appContainer() { return gContainer; }
void setAppContainer(ProviderContainer* container) { gContainer = container; }

}  // namespace quorvane
