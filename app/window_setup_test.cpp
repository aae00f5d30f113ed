// The panel joined to the running application: start-up's window step with
// a stored width, and the edge trigger and the panel's side following the
// settings, over the real in-process channel with a recording runner side.

#include "app/window_setup.h"
#include "app/app_root.h"
#include "app/window_presentation.h"
#include "channel/method_channel.h"
#include "platform/preferences_store.h"
#include "platform/testing/qt_test_environment.h"
#include "settings/settings_notifier.h"
#include "settings/settings_preferences.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvane {
namespace {

// Googletest takes ownership of the environment, so it is never deleted here. Registering it from
// a namespace-scope initializer puts it in place before the tests run.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QApplication>("window_setup_test"));

// One processed event may post the next, so a single pass could stop halfway through a call and
// its reply. The number of rounds is fixed, so a test that expects silence ends too.
void settle() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

class WindowSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(dir.path() + "/preferences.json");
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    preferences = std::move(*opened);
    window = std::make_unique<QWidget>();
    contentView = new QWidget(window.get());
    (new QVBoxLayout(window.get()))->addWidget(contentView);
    // Records each call as its method name, with the side added when the arguments are a map. A
    // missing or non-boolean onRight reads as left, and a call without a map leaves the bare name.
    runner.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodResult> {
      QString text = call.method;
      if (const ChannelMap* map = call.arguments.toMap()) {
        text += map->value("onRight").toBool().value_or(false) ? " right" : " left";
      }
      calls << text;
      co_return MethodResult::success(true);
    });
    screen = QRectF(QApplication::primaryScreen()->availableGeometry());
  }
  // Members are destroyed in reverse order of declaration, which would end the messenger before
  // the window. Resetting here reverses that, and contentView goes with its parent.
  void TearDown() override { window.reset(); }

  void start() { QCoro::waitFor(initWindow({window.get(), contentView, &messenger.applicationEnd()}, *preferences)); }

  QTemporaryDir dir{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/setup-XXXXXX"};
  std::unique_ptr<PreferencesStore> preferences;
  std::unique_ptr<QWidget> window;
  QWidget* contentView = nullptr;
  // Declared before runner, which is built on one of its ends.
  InProcessMessenger messenger;
  MethodChannel runner{kNativeChannelName, messenger.runnerEnd()};
  QStringList calls;
  QRectF screen;
};

TEST_F(WindowSetupTest, TheStoredWidthIsAppliedWithinItsLimits) {
  const struct {
    double stored;
    // 512 lies within the limits and is kept, -40 is raised to 280, and 1e7 is lowered to 650.
    double width;
  } cases[] = {{512, 512}, {-40, 280}, {1e7, 650}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(preferences->setDouble(prefkey::kWindowWidth, c.stored));
    start();
    // The panel sits against the right edge at full available height: on an area 1920 wide
    // starting at 0, a width of 512 puts its left at 1408.
    EXPECT_EQ(QRectF(window->geometry()),
              QRectF(screen.left() + screen.width() - c.width, screen.top(), c.width, screen.height()));
    EXPECT_FALSE(window->isVisible()) << "placed, not shown";
  }
}

TEST_F(WindowSetupTest, EdgeTriggerAndSideFollowTheSettings) {
  ASSERT_TRUE(preferences->setBool(prefkey::kWindowSide, true));
  start();
  SettingsNotifier settings(*preferences, "en");
  auto* root = new AppRoot({window.get(), contentView, &messenger.applicationEnd()}, settings, std::nullopt, false);
  attachPanelToRoot(*root, settings);
  settle();
  // Comparing the whole list also catches a repeated or extra call.
  EXPECT_EQ(calls, QStringList{"startEdgeMonitor right"});

  calls.clear();
  settings.replaceState(settings.state().copyWith({.edgeTrigger = false}));
  settle();
  EXPECT_EQ(calls, QStringList{"stopEdgeMonitor"});

  calls.clear();
  ASSERT_TRUE(preferences->setBool(prefkey::kWindowSide, false));
  // The trigger and the side change in one step, so the single start expected must already carry
  // the new side.
  settings.replaceState(settings.state().copyWith({.edgeTrigger = true, .windowOnRight = false}));
  settle();
  EXPECT_EQ(calls, QStringList{"startEdgeMonitor left"});
  EXPECT_EQ(window->geometry().left(), screen.left()) << "the panel moved to its new side";

  calls.clear();
  settings.replaceState(settings.state().copyWith({.keepOnTop = true}));
  settle();
  EXPECT_TRUE(calls.isEmpty()) << "other settings leave the monitor alone";
}

}  // namespace
}  // namespace quorvane
