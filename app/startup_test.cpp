// The start-up sequence in this process, with the steps of later parts of
// the program replaced by recorders, and its log read from standard output.

#include "app/startup.h"
#include "app/startup_steps.h"
#include "history/persistence_service.h"
#include "i18n/language_settings.h"
#include "settings/settings_preferences.h"

#include "app/app_providers.h"
#include "app/app_root.h"
#include "app/theme.h"
#include "platform/logging.h"
#include "platform/preferences_store.h"
#include "platform/testing/qt_test_printers.h"
#include "storage/testing/no_new_threads.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <unistd.h>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace quorvane {
namespace {

// Points standard output at a file while it lives.
class CapturedStdout {
 public:
  explicit CapturedStdout(const QString& path) : file_(path) {
    fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ::dup2(file_.handle(), STDOUT_FILENO);
  }
  ~CapturedStdout() { restore(); }
  QString text() {
    restore();
    QFile in(file_.fileName());
    in.open(QIODevice::ReadOnly);
    return QString::fromUtf8(in.readAll());
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  QFile file_;
  int saved_ = -1;
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    contentView = new QWidget(window.get());
    (new QVBoxLayout(window.get()))->addWidget(contentView);
    environment.preferencesPath = dir.path() + "/config/Quorvane/preferences.json";
    environment.accentSources = {};  // no desktop to ask: the fixed fallback
  }
  void TearDown() override { window.reset(); }

  int start(const QStringList& arguments) {
    CapturedStdout capture(dir.path() + "/stdout.txt");
    const int status = QCoro::waitFor(runStartup(arguments, {window.get(), contentView}, environment));
    log = capture.text();
    return status;
  }
  QByteArray preferencesBytes() const {
    QFile file(environment.preferencesPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/startup-XXXXXX"};
  StartupEnvironment environment;
  std::unique_ptr<QWidget> window;
  QWidget* contentView = nullptr;
  QString log;
};

TEST_F(StartupTest, RunsTheStepsInOrderAndBuildsTheRoot) {
  QStringList order;
  environment.steps.applySavedLanguage = [&](const PreferencesStore&) -> QCoro::Task<void> {
    order << "saved language";
    co_return;
  };
  environment.steps.loadLanguages = [&]() -> QCoro::Task<void> {
    order << "languages";
    co_return;
  };
  environment.steps.initTray = [&](AppHost) -> QCoro::Task<void> {
    order << "tray";
    co_return;
  };
  environment.steps.initWindow = [&](AppHost host, PreferencesStore&) -> QCoro::Task<void> {
    EXPECT_EQ(host.window, window.get());
    order << "window";
    co_return;
  };
  environment.steps.homeScreen = [&](AppRoot&) -> QWidget* {
    order << "home";
    return new QLabel("history");
  };
  ASSERT_EQ(start({"-startup"}), 0) << log.toStdString();
  EXPECT_EQ(order, QStringList({"saved language", "languages", "tray", "window", "home"}));

  ASSERT_NE(appRoot(), nullptr);
  EXPECT_EQ(window->windowTitle(), "Quorvane");
  EXPECT_EQ(qobject_cast<QLabel*>(appRoot()->currentScreen())->text(), "history");
  EXPECT_FALSE(window->isVisible()) << "start-up never shows the panel by itself";
  EXPECT_FALSE(startVisible());
  EXPECT_EQ(QPixmapCache::cacheLimit(), 204800);

  ProviderContainer& container = *appContainer();
  EXPECT_EQ(container.read(launchArgumentsProvider), QStringList({"-startup"}));
  const QColor fallbackAccent = colorSchemeFromSeed(QColor::fromRgba(kFallbackAccentColor), false).primary;
  EXPECT_EQ(container.read(accentColorProvider), std::optional<QColor>(fallbackAccent));
  EXPECT_EQ(appRoot()->seedColor(), fallbackAccent);
  EXPECT_EQ(container.read(preferencesProvider).path(), environment.preferencesPath);
  // The history store owns the preferences the settings use.
  EXPECT_EQ(&container.read(persistenceProvider).preferences(), &container.read(preferencesProvider));
}

// The program's own language step: the stored tag is current when the first
// screen is built, and a tag naming none of the languages means English in
// the language layer just as the settings read it.
TEST_F(StartupTest, TheSavedLanguageIsCurrentBeforeTheFirstScreen) {
  struct Case {
    QString stored;
    AppLocale current;
  };
  const Case cases[] = {{"ru", AppLocale::ru}, {"zh-TW", AppLocale::zhHant}, {"sr", AppLocale::en}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    Result<std::unique_ptr<PreferencesStore>> opened =
        PreferencesStore::open(dir.filePath("language-" + c.stored + ".json"));
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    std::unique_ptr<PreferencesStore> preferences = std::move(*opened);
    const Result<void> written = preferences->setString(prefkey::kLocale, c.stored);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    environment.steps = defaultStartupSteps();
    QCoro::waitFor(environment.steps.applySavedLanguage(*preferences));
    EXPECT_EQ(languageSettings().currentLanguage(), c.current);
    EXPECT_EQ(languageSettings().selectedLanguage(), std::optional<AppLocale>(c.current));
    EXPECT_EQ(readSettings(*preferences, "en").locale, languageTag(c.current))
        << "the settings show the language in use";
  }
}

TEST_F(StartupTest, LogLevelAndStartFlagFollowTheArguments) {
  struct Case {
    QStringList arguments;
    LogLevel level;
    bool visible;
  };
  for (const Case& c : {Case{{"-v"}, LogLevel::All, true}, Case{{"--verbose", "/startup"}, LogLevel::All, false},
                        Case{{"-verbose"}, LogLevel::Info, true}, Case{{}, LogLevel::Info, true}}) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    TearDown();
    SetUp();
    ASSERT_EQ(start(c.arguments), 0) << log.toStdString();
    EXPECT_EQ(rootLevel(), c.level);
    EXPECT_EQ(startVisible(), c.visible);
    // The closing line is FINE: printed only when everything is logged.
    EXPECT_EQ(log.contains("    [FINE] [Init] Start-up finished"), c.level == LogLevel::All) << log.toStdString();
  }
}

TEST_F(StartupTest, FreshStartWritesTheDefaults) {
  ASSERT_EQ(start({}), 0) << log.toStdString();
  Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(environment.preferencesPath);
  ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
  std::unique_ptr<PreferencesStore> store = std::move(*opened);
  EXPECT_EQ(store->getInt("version"), 1);
  EXPECT_EQ(store->getBool("history_encryption"), true);
  EXPECT_EQ(store->getString("show_hotkey_main"), R"({"usageCode":458758,"modifiers":["meta","shift"]})");
}

TEST_F(StartupTest, TrayFailureIsLoggedAndStartUpGoesOn) {
  bool windowReady = false;
  environment.steps.initTray = [](AppHost) -> QCoro::Task<void> {
    throw std::runtime_error("no status notifier host");
    co_return;
  };
  environment.steps.initWindow = [&](AppHost, PreferencesStore&) -> QCoro::Task<void> {
    windowReady = true;
    co_return;
  };
  ASSERT_EQ(start({}), 0) << log.toStdString();
  EXPECT_TRUE(windowReady);
  EXPECT_NE(appRoot(), nullptr);
  // "<date> <time> [WARNING] [Init] Initializing tray failed: ..." on a line of its own.
  const QStringList lines = log.split('\n');
  const auto line = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("tray"); });
  ASSERT_NE(line, lines.end()) << log.toStdString();
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[WARNING\] \[Init\] )"
                                 R"(Initializing tray failed: no status notifier host$)")
                  .match(*line)
                  .hasMatch())
      << line->toStdString();
}

// Settings that cannot be read end the start with the file named, and the
// file keeps every byte: writing the defaults over it would lose them all.
TEST_F(StartupTest, UnreadablePreferencesEndStartUpAndStayUntouched) {
  const QByteArray corrupt = R"({"theme_mode": {"string": "dark"}, "history_depth": {"int": 5)";
  QDir().mkpath(QFileInfo(environment.preferencesPath).absolutePath());
  {
    QFile file(environment.preferencesPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(corrupt);
  }
  bool trayStarted = false;
  environment.steps.initTray = [&](AppHost) -> QCoro::Task<void> {
    trayStarted = true;
    co_return;
  };
  EXPECT_NE(start({}), 0);
  EXPECT_TRUE(log.contains("[SEVERE] [Init] Could not initialize the preferences store: ")) << log.toStdString();
  EXPECT_TRUE(log.contains(environment.preferencesPath)) << log.toStdString();
  EXPECT_EQ(preferencesBytes(), corrupt);
  EXPECT_FALSE(trayStarted);
}

// The work begun before the application object is made does without a
// thread of its own when none can be had: done at once, the start goes on.
TEST(StartPreparation, WithoutAThreadItsWorkIsDoneAtOnce) {
  // With the history unencrypted, no keychain session is opened here.
  const QString path = PreferencesStore::defaultPath();
  ASSERT_TRUE(PreferencesStore::open(path).value()->setBool(QStringLiteral("history_encryption"), false));
  std::thread work;
  {
    const pellik::testing::NoNewThreads noThreads;
    ASSERT_THROW(std::thread([] {}).join(), std::system_error) << "no thread can be started here";
    EXPECT_NO_THROW(work = startPreparation());
  }
  EXPECT_FALSE(work.joinable());
  if (work.joinable()) work.join();
  QFile::remove(path);
}

}  // namespace
}  // namespace quorvane
