#include "app/startup.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "app/clipboard_providers.h"
#include "app/launch_arguments.h"
#include "app/pending_work.h"
#include "app/quit_app.h"
#include "history/persistence_service.h"
#include "platform/desktop_portal_settings.h"
#include "platform/logging.h"
#include "platform/preferences_store.h"
#include "platform/termination_signals.h"
#include "screens/common/icons.h"
#include "settings/settings_notifier.h"
#include "settings/settings_preferences.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QPixmapCache>
#include <QThread>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <exception>
#include <memory>
#include <system_error>

namespace quorvane {
namespace {

bool gStartVisible = true;
std::unique_ptr<ProviderContainer> gContainer;
AppRoot* gRoot = nullptr;

// The desktop's brightness: the portal's preference where it says one, else
// what the palette the application started with looks like.
QCoro::Task<bool> systemPrefersDark() {
  const auto scheme = co_await readPortalColorScheme(QDBusConnection::sessionBus());
  if (scheme == PortalColorScheme::PreferDark) co_return true;
  if (scheme == PortalColorScheme::PreferLight) co_return false;
  co_return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// The first screen's text needs the font database, which fontconfig fills
// with every installed font's description, and the icon font, parsed from
// the resources: some milliseconds of work. Both may be done on any thread,
// so a thread of their own does them while the history and the languages
// are set up. The thread never outlives the start-up, nor the application:
// it is waited for when the start-up ends, or when the program quits first.
class FontPreparation {
 public:
  FontPreparation()
      : thread_(QThread::create([] {
          QFontDatabase::families();
          iconFontFamily();
        })) {
    QThread* thread = thread_.get();
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, thread,
                     [thread] { thread->wait(); });
    thread->start();
  }
  FontPreparation(const FontPreparation&) = delete;
  FontPreparation& operator=(const FontPreparation&) = delete;
  ~FontPreparation() { thread_->wait(); }

 private:
  std::unique_ptr<QThread> thread_;
};

}  // namespace

std::thread startPreparation() {
  // The font configuration is parsed from its files before the font
  // database can list a font, a third of the font thread's work below.
  const auto prepareLibraries = [] {
    FcInit();
    prepareHistoryCipher();
  };
  std::thread work;
  try {
    work = std::thread(prepareLibraries);
  } catch (const std::system_error&) {
    // No thread to be had (the system's limit of threads, or no memory for
    // its stack): the start goes on, with this work done here.
    prepareLibraries();
  }
  if (Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(PreferencesStore::defaultPath())) {
    prepareHistoryStart(**opened);
  }
  return work;
}

bool startVisible() { return gStartVisible; }

AppRoot* appRoot() { return gRoot; }

QCoro::Task<int> runStartup(QStringList arguments, AppHost host, StartupEnvironment environment) {
  Logger& log = Logger::get(QStringLiteral("Init"));

  // 1. The engine is the runner's QApplication and window.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || host.window == nullptr ||
      host.contentView == nullptr) {
    installLogPrinter();
    log.severe(QStringLiteral("Start-up needs the runner's application object and main window"));
    co_return 1;
  }

  // 2. Log level and printer.
  setRootLevel(logLevelForArguments(arguments));
  installLogPrinter();

  // 3. Persistence: the preferences with their missing defaults, the images
  // folder and the history store (in memory for the run when it cannot be
  // opened). Without preferences there are no settings to run on, and a file
  // we could not read must not be replaced.
  Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(
      environment.preferencesPath.isEmpty() ? PreferencesStore::defaultPath() : environment.preferencesPath);
  if (!opened) {
    log.severe(QStringLiteral("Could not initialize the preferences store: ") + opened.error().message);
    co_return 2;
  }
  std::shared_ptr<PreferencesStore> preferences = std::move(*opened);
  const FontPreparation fonts;
  // The store opens on its own while the languages, the tray and the window
  // are set up: the defaults are written before the task first waits, and
  // the history's key comes from the keychain meanwhile. It is awaited before
  // anything reads the history.
  // (Named locals around co_await: g++ 12 mishandles temporaries in its operand.)
  PersistenceOptions persistenceOptions;
  persistenceOptions.preferences = preferences;
  QCoro::Task<Result<std::unique_ptr<PersistenceService>>> opening = initPersistence(std::move(persistenceOptions));
  // The desktop portal is asked now too; its answer is needed for the root.
  QCoro::Task<bool> prefersDark = systemPrefersDark();

  // The saved language is current before anything is shown.
  if (environment.steps.applySavedLanguage) co_await environment.steps.applySavedLanguage(*preferences);

  // 4. Languages.
  if (environment.steps.loadLanguages) co_await environment.steps.loadLanguages();

  // 5. Tray: its failure leaves the program running without it.
  if (environment.steps.initTray) {
    std::exception_ptr trayError;
    try {
      co_await environment.steps.initTray(host);
    } catch (...) {
      trayError = std::current_exception();
    }
    if (trayError) log.warning(QStringLiteral("Initializing tray failed: ") + errorText(trayError));
  }

  // 6. Window facility.
  if (environment.steps.initWindow) co_await environment.steps.initWindow(host, *preferences);

  // 7. Launched at login?
  gStartVisible = startVisibleForArguments(arguments);

  // 8. Decoded-image cache.
  QPixmapCache::setCacheLimit(kImageCacheLimitKiB);

  // 9. Screens are widgets swapped in place: there is no page transition to pick.

  // 10. The container with its start-up overrides, in order.
  const QColor accent = co_await resolveAccentColor(environment.accentSources);
  if (environment.steps.prepareHomeScreen) environment.steps.prepareHomeScreen();
  Result<std::unique_ptr<PersistenceService>> persistence = co_await opening;
  if (!persistence) {
    log.severe(QStringLiteral("Could not initialize the preferences store: ") + persistence.error().message);
    co_return 2;
  }
  std::shared_ptr<PersistenceService> history = std::move(*persistence);
  std::vector<ProviderOverride> overrides;
  overrides.push_back(persistenceProvider.overrideWith(history));
  overrides.push_back(preferencesProvider.overrideWith(preferences));
  overrides.push_back(launchArgumentsProvider.overrideWithValue(arguments));
  overrides.push_back(accentColorProvider.overrideWithValue(std::optional<QColor>(accent)));
  setAppContainer(nullptr);
  gContainer = std::make_unique<ProviderContainer>(overrides);
  setAppContainer(gContainer.get());
  // From here on a termination request runs the program's quit, which lets
  // the captures under way and the rest of this start-up finish first: cut
  // off at the end of the event loop, they would never resume.
  if (host.terminationSignals != nullptr && !host.terminationSignals->takenOver()) {
    host.terminationSignals->takeOver();
    QObject::connect(host.terminationSignals, &TerminationSignals::terminationRequested, host.terminationSignals,
                     [] { quitApp(); });
  }
  const PendingWork::Scope startingUp;
  // Capture starts here: every clipboard change from now on is recorded.
  gContainer->read(clipboardServiceProvider);

  // 11. The application root.
  const bool dark = co_await prefersDark;
  gRoot = new AppRoot(host, gContainer->read(settingsProvider), accent, dark);
  QObject::connect(gRoot, &QObject::destroyed, [root = gRoot] {
    if (gRoot == root) gRoot = nullptr;
  });
  auto* schemeWatcher = new PortalColorSchemeWatcher(QDBusConnection::sessionBus(), gRoot);
  QObject::connect(schemeWatcher, &PortalColorSchemeWatcher::colorSchemeChanged, gRoot,
                   [root = gRoot](PortalColorScheme scheme) {
                     root->setSystemPrefersDark(scheme == PortalColorScheme::PreferDark);
                   });
  if (environment.steps.attachPanel) environment.steps.attachPanel(*gRoot, gContainer->read(settingsProvider));
  if (environment.steps.homeScreen) gRoot->setHome(environment.steps.homeScreen(*gRoot));
  if (environment.steps.startServices) {
    QTimer::singleShot(0, gRoot, [start = environment.steps.startServices, host] { start(host); });
  }

  log.fine(QStringLiteral("Start-up finished"));
  co_return 0;
}

}  // namespace quorvane
