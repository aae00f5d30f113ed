#pragma once

// The application's providers. Start-up creates the one container with its
// overrides (startup.cpp); everything else reads through appContainer().

#include "app/providers.h"

#include <QColor>
#include <QStringList>

#include <optional>

namespace quorvane {

class PersistenceService;
class PreferencesStore;
class SettingsNotifier;

// The history store and preferences owner; must be overridden at start-up.
extern const Provider<PersistenceService> persistenceProvider;
// The preferences store opened at start-up; must be overridden. Until the
// history store owns the preferences, start-up hands the store over here.
extern const Provider<PreferencesStore> preferencesProvider;
// The launch arguments (without the program name); empty when not overridden.
extern const Provider<QStringList> launchArgumentsProvider;
// The system accent colour, possibly none; must be overridden at start-up.
extern const Provider<std::optional<QColor>> accentColorProvider;
// The settings notifier, reading the preferences on first use.
extern const Provider<SettingsNotifier> settingsProvider;
// The package version text.
extern const Provider<QString> appVersionProvider;

// The container of the running application; null before start-up made it.
ProviderContainer* appContainer();
void setAppContainer(ProviderContainer* container);

}  // namespace quorvane
