#pragma once

// The start-up steps that belong to other parts of the application (the
// language tables, the tray, the window facility, the home screen). Each is
// plugged in by defaultStartupSteps() once its part exists; a step left
// empty is skipped by start-up without a word.

#include "app/app_main.h"

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace quorvane {

class AppRoot;
class PreferencesStore;
class SettingsNotifier;

struct StartupSteps {
  // Chooses the interface language from the stored "locale" preference
  // (the device's language when there is none) and makes it current, so the
  // first screen is built in it.
  std::function<QCoro::Task<void>(const PreferencesStore&)> applySavedLanguage;
  // Loads the further interface languages one after the other.
  std::function<QCoro::Task<void>()> loadLanguages;
  // Sets up the tray icon and menu. May throw: start-up logs
  // "Initializing tray failed: " with the error and goes on.
  std::function<QCoro::Task<void>(AppHost)> initTray;
  // Sets up the window facility, the saved width and the window chrome.
  std::function<QCoro::Task<void>(AppHost, PreferencesStore&)> initWindow;
  // Joins the panel to the root once it exists (close shortcut, edge trigger).
  std::function<void(AppRoot&, SettingsNotifier&)> attachPanel;
  // Builds the home screen inside the root (owned by the root's navigator).
  std::function<QWidget*(AppRoot&)> homeScreen;
  // Work of the home screen's build that needs no history, done while the
  // history is still being opened.
  std::function<void()> prepareHomeScreen;
  // Starts the home services (startServices) once the home screen is in
  // place, on the next loop turn, for a home screen that does not start
  // them itself; the history screen starts them on its first frame.
  std::function<void(AppHost)> startServices;
};

// The steps of the real program.
StartupSteps defaultStartupSteps();

}  // namespace quorvane
