#pragma once

// The setters' side effects in the running program, and the providers of
// the setters and of the dialogs they ask.

#include "app/providers.h"
#include "settings/settings_setters.h"

#include <qcoro/qcorotask.h>

namespace quorvane {

// The setters of the running program.
extern const Provider<SettingsSetters> settingsSettersProvider;

// The dialogs the setters ask. Until the settings screen installs its own,
// nothing is confirmed (no history is cleared) and notices go to the log.
SettingsDialogs& settingsDialogs();
void setSettingsDialogs(SettingsDialogs* dialogs);

// The effects over the running program's services.
SettingsEffects programSettingsEffects();

// The panel takes the brightness of the theme in use (see x11_theme_hint).
void applyWindowBrightnessNow();
// Start at login in line with `wanted`, through the runner; false on a
// failed call (logged on "AutoStartHelper").
QCoro::Task<bool> syncLaunchAtLogin(bool wanted);
// Linux asks nobody before showing notifications: the check passes without
// a prompt, whether or not a server answers.
QCoro::Task<void> checkNotificationPermission();

}  // namespace quorvane
