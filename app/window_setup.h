#pragma once

// Brings the panel window up inside the running application: the window
// facility over the runner's panel, the slide presentation, the placement
// with the saved width, the window watcher, the application's end of the
// native channel and the edge trigger.

#include "app/app_main.h"

#include <qcoro/qcorotask.h>

namespace quorvane {

class AppRoot;
class EdgeTriggerHelper;
class MethodChannel;
class PreferencesStore;
class SettingsNotifier;
class WindowWatcher;

// Start-up's window step. `preferences` must live as long as the process.
QCoro::Task<void> initWindow(AppHost host, PreferencesStore& preferences);

// Once the root and the settings exist: Meta+W takes the watcher's close
// path, and the edge trigger follows the edge and side settings (applied
// now and after each change). Failures are logged on "Init" as
// "Initializing edge trigger failed: " and the application goes on.
void attachPanelToRoot(AppRoot& root, SettingsNotifier& settings);

// The application's end of `quorvane/macos`, shared by every caller; null
// when the runner lent no messenger.
MethodChannel* nativeChannel();
EdgeTriggerHelper* edgeTriggerHelper();
WindowWatcher* windowWatcher();

}  // namespace quorvane
