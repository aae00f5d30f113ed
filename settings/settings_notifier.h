#pragma once

#include "platform/preferences_store.h"
#include "settings/settings_state.h"

#include <QObject>

namespace quorvane {

// Owns the one SettingsState of the run. It reads the preferences once when
// created; afterwards the state changes only through replaceState, which the
// setters call after their preference write succeeded.
class SettingsNotifier : public QObject {
  Q_OBJECT
 public:
  // `preferences` must outlive the notifier.
  SettingsNotifier(PreferencesStore& preferences, const QString& deviceLanguage, QObject* parent = nullptr);

  const SettingsState& state() const { return state_; }
  PreferencesStore& preferences() const { return preferences_; }

  // Replaces the state whole; watchers hear of it only when it differs.
  void replaceState(const SettingsState& next);

 signals:
  void stateChanged(const quorvane::SettingsState& state, const quorvane::SettingsState& previous);

 private:
  PreferencesStore& preferences_;
  SettingsState state_;
};

}  // namespace quorvane
