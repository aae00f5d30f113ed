/*
 * Assembles the panel's services in one process-wide record and connects them to the application.
 * initWindow picks or creates the window facility, installs the presentation on it, then builds
 * the placement and the watcher that depends on it, and the channel with its edge trigger when a
 * new messenger is lent. attachPanelToRoot comes later and routes closing and settings changes to
 * those services. Slides fetch their settings through a callback, so they follow the mounted
 * application.
 */
#include "app/window_setup.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "app/edge_trigger_helper.h"
#include "app/window_placement.h"
#include "app/window_presentation.h"
#include "app/window_watcher.h"
#include "channel/method_channel.h"
#include "platform/logging.h"
#include "platform/preferences_store.h"
#include "platform/x11_window.h"
#include "settings/settings_notifier.h"
#include "settings/settings_preferences.h"

#include <QPointer>

#include <exception>
#include <memory>

namespace quorvane {
namespace {

// Members are destroyed in reverse order, so the edge trigger goes before its channel and the
// watcher before its placement.
struct WindowServices {
  QPointer<X11WindowFacility> facility;  // owned by the panel widget
  std::unique_ptr<WindowPlacement> placement;
  std::unique_ptr<WindowWatcher> watcher;
  BinaryMessenger* messenger = nullptr;  // the runner's, lent for the process
  std::unique_ptr<MethodChannel> channel;
  std::unique_ptr<EdgeTriggerHelper> edgeTrigger;
};

WindowServices& services() {
  static WindowServices s;
  return s;
}

// The settings of the mounted application; the defaults before the
// container exists.
PresentationSettings currentPresentationSettings() {
  ProviderContainer* container = appContainer();
  if (container == nullptr) return {};
  try {
    const SettingsState& state = container->read(settingsProvider).state();
    // The order must match the fields of PresentationSettings: all three are bool, so a swap would
    // compile unnoticed.
    return PresentationSettings{state.windowOnRight, state.slideAnimation, state.keepOnTop};
  } catch (const std::exception&) {
    // A failed read gives the defaults, so a slide can still run.
    return {};
  }
}

// Callers do not await this task, so failures are caught and logged here. The arguments are taken
// by value because the coroutine may outlive the caller's state.
QCoro::Task<void> applyEdge(bool enabled, bool onRight) {
  EdgeTriggerHelper* helper = services().edgeTrigger.get();
  if (helper == nullptr) co_return;
  try {
    co_await helper->applyEdgeTrigger(enabled, onRight);
  } catch (const std::exception& e) {
    Logger::get(QStringLiteral("Init"))
        .warning(QStringLiteral("Initializing edge trigger failed: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace

QCoro::Task<void> initWindow(AppHost host, PreferencesStore& preferences) {
  WindowServices& s = services();
  WindowFacility* lent = host.windowFacility;
  // A second call for the same panel keeps its facility; a destroyed one, which QPointer reports
  // as null, or one with another parent is replaced.
  if (!s.facility || s.facility->parent() != host.window) {
    s.watcher.reset();
    auto* facility = lent ? dynamic_cast<X11WindowFacility*>(lent) : nullptr;
    if (facility == nullptr) facility = new X11WindowFacility(host.window);
    // The panel owns the facility; once it goes, nothing may reach for it.
    QObject::connect(facility, &QObject::destroyed, [facility] {
      uninstallWindowPresentation(*facility);
      services().watcher.reset();
    });
    s.facility = facility;
  }
  installWindowPresentation(*s.facility, systemClock(), currentPresentationSettings);

  // The old watcher was given the placement replaced below, so it has to go first.
  s.watcher.reset();
  PreferencesStore* store = &preferences;
  const QString language = deviceLanguage();
  s.placement = std::make_unique<WindowPlacement>(WindowPreferences{
      [store] { return store->getDouble(QString::fromLatin1(prefkey::kWindowWidth)); },
      [store](double width) { return store->setDouble(QString::fromLatin1(prefkey::kWindowWidth), width).ok(); },
      [store, language] {
        // A saved side wins; the language decides only while none is stored.
        return store->getBool(QString::fromLatin1(prefkey::kWindowSide)).value_or(windowOnRightByDefault(language));
      }});
  // Done before the new watcher exists, so it cannot react in the middle of the initial sizing.
  applyInitialWindowSize(*s.placement);
  s.watcher = std::make_unique<WindowWatcher>(*s.placement, systemClock());

  if (host.messenger != nullptr && host.messenger != s.messenger) {
    // The trigger was built on the channel, so it is dropped before the channel is replaced. The
    // same messenger again keeps both.
    s.edgeTrigger.reset();
    s.messenger = host.messenger;
    s.channel = std::make_unique<MethodChannel>(QString::fromLatin1(kNativeChannelName), *host.messenger);
    s.edgeTrigger = std::make_unique<EdgeTriggerHelper>(*s.channel, systemClock());
  }
  co_return;
}

void attachPanelToRoot(AppRoot& root, SettingsNotifier& settings) {
  root.setCloseHandler([] {
    // Looked up at each close, because initWindow may have replaced the watcher since.
    if (WindowWatcher* watcher = services().watcher.get()) {
      watcher->handleClose();
    } else {
      hideMainWindow();
    }
  });
  const SettingsState& state = settings.state();
  applyEdge(state.edgeTrigger, state.windowOnRight);
  QObject::connect(&settings, &SettingsNotifier::stateChanged, &root,
                   [](const SettingsState& next, const SettingsState& previous) {
                     // A side change both moves the panel and reapplies the trigger; an edge
                     // change alone only reapplies it.
                     if (next.windowOnRight != previous.windowOnRight) {
                       if (WindowPlacement* placement = currentWindowPlacement()) placement->clampWindowToEdge();
                     }
                     if (next.edgeTrigger != previous.edgeTrigger || next.windowOnRight != previous.windowOnRight) {
                       applyEdge(next.edgeTrigger, next.windowOnRight);
                     }
                   });
}

// These pointers are borrowed and a later initWindow can replace the objects, so fetch them when
// needed instead of keeping them.
MethodChannel* nativeChannel() { return services().channel.get(); }
EdgeTriggerHelper* edgeTriggerHelper() { return services().edgeTrigger.get(); }
WindowWatcher* windowWatcher() { return services().watcher.get(); }

}  // namespace quorvane
