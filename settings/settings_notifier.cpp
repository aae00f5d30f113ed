/*
 * Reads the settings once from the preferences, then passes each differing replacement on to
 * watchers.
 */
#include "settings/settings_notifier.h"

#include "settings/settings_preferences.h"

namespace quorvane {

SettingsNotifier::SettingsNotifier(PreferencesStore& preferences, const QString& deviceLanguage, QObject* parent)
    : QObject(parent), preferences_(preferences), state_(readSettings(preferences, deviceLanguage)) {}

void SettingsNotifier::replaceState(const SettingsState& next) {
  if (next == state_) return;
  // Copied before the assignment, so the signal can carry both old and new values.
  const SettingsState previous = state_;
  state_ = next;
  emit stateChanged(state_, previous);
}

}  // namespace quorvane
