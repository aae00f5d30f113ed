/*
 * Tests AppRoot on a real window, with preferences in a temporary directory and a hand-driven
 * clock. Settings are changed through the notifier, and the effect is read from the root and from
 * the global application palette. Fades and the close delay move with clock.advance(), so their
 * timing can be checked to the millisecond.
 */
#include "app/app_root.h"

#include "platform/testing/manual_clock.h"
#include "platform/testing/qt_test_printers.h"
#include "settings/settings_notifier.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

class AppRootTest : public ::testing::Test {
 protected:
  // Some tests also call this in the middle of their body to get a fresh window and fresh
  // settings, so it must assign each object anew.
  void SetUp() override {
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(dir.path() + "/preferences.json");
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    preferences = std::move(*opened);
    settings = std::make_unique<SettingsNotifier>(*preferences, "en");
    window = std::make_unique<QWidget>();
    contentView = new QWidget(window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(contentView);
  }
  // The window must go first: its root refers to the settings and to the clock.
  void TearDown() override {
    window.reset();  // the root goes with the window
    settings.reset();
  }
  // The test does not own the result; the window deletes it. Host fields after contentView stay
  // null.
  AppRoot* makeRoot(std::optional<QColor> accent = std::nullopt, bool systemDark = false) {
    return new AppRoot({window.get(), contentView}, *settings, accent, systemDark, clock);
  }
  void showActive() {
    window->show();
    // The root's shortcuts have window scope and fire just while their window is active.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // Declared first, so the directory is removed after the objects that use its file are destroyed.
  QTemporaryDir dir{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/root-XXXXXX"};
  std::unique_ptr<PreferencesStore> preferences;
  std::unique_ptr<SettingsNotifier> settings;
  std::unique_ptr<QWidget> window;
  QWidget* contentView = nullptr;
  // Declared last and so destroyed first; the root is gone by then because TearDown has deleted
  // the window.
  ManualClock clock;
};

TEST_F(AppRootTest, SeedIsPrimaryColourElseAccentElseBlueGrey) {
  const QColor accent(0x11, 0x88, 0x44);
  AppRoot* root = makeRoot(accent);
  EXPECT_EQ(window->windowTitle(), "Quorvane");
  EXPECT_EQ(root->seedColor(), accent);

  // The window was never shown, so the palette changes at once and the clock need not move.
  settings->replaceState(settings->state().copyWith({.primaryColor = 0xFFAA3300u}));
  EXPECT_EQ(root->seedColor(), QColor::fromRgba(0xFFAA3300));
  EXPECT_EQ(root->themes().lightScheme, themesFromSeed(QColor::fromRgba(0xFFAA3300)).lightScheme);
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), root->themes().lightScheme.primary);

  // An empty optional passed here clears the colour rather than leaving it as it was, so the seed
  // falls back to the accent.
  settings->replaceState(settings->state().copyWith({.primaryColor = std::optional<quint32>{}}));
  EXPECT_EQ(root->seedColor(), accent);
  window.reset();

  SetUp();
  EXPECT_EQ(makeRoot(std::nullopt)->seedColor(), QColor::fromRgba(kDefaultSeedColor));
}

TEST_F(AppRootTest, ThemeModeChoosesThePaletteAndFollowsChanges) {
  struct Case {
    ThemeMode mode;
    bool systemDark;
    bool dark;
  };
  AppRoot* root = nullptr;
  // The fixed modes are paired with the opposite system brightness, which shows that they ignore
  // it.
  for (const Case& c : {Case{ThemeMode::Light, true, false}, Case{ThemeMode::Dark, false, true},
                        Case{ThemeMode::System, true, true}, Case{ThemeMode::System, false, false}}) {
    SCOPED_TRACE(themeModeName(c.mode).toStdString());
    // The fixture has already been set up once, so each case takes it down before building its
    // own.
    TearDown();
    SetUp();
    settings->replaceState(settings->state().copyWith({.themeMode = c.mode}));
    root = makeRoot(std::nullopt, c.systemDark);
    EXPECT_EQ(root->darkActive(), c.dark);
    EXPECT_EQ(QApplication::palette(), c.dark ? root->themes().dark : root->themes().light);
  }
  // The last root follows the system's light look: the desktop turns dark.
  root->setSystemPrefersDark(true);
  EXPECT_TRUE(root->darkActive());
  EXPECT_EQ(QApplication::palette(), root->themes().dark);
  root->setSystemPrefersDark(false);
  EXPECT_EQ(QApplication::palette(), root->themes().light);
  // The user picks light: the desktop no longer matters.
  settings->replaceState(settings->state().copyWith({.themeMode = ThemeMode::Light}));
  // The value is stored although the light mode ignores it; the palette must not move.
  root->setSystemPrefersDark(true);
  EXPECT_FALSE(root->darkActive());
  EXPECT_EQ(QApplication::palette(), root->themes().light);
  settings->replaceState(settings->state().copyWith({.themeMode = ThemeMode::Dark}));
  EXPECT_TRUE(root->darkActive());
  EXPECT_EQ(QApplication::palette(), root->themes().dark);
}

TEST_F(AppRootTest, ThemeChangeFadesOnAShownPanel) {
  AppRoot* root = makeRoot();
  showActive();
  const QPalette light = root->themes().light;
  ASSERT_EQ(QApplication::palette(), light);

  // The palette is unchanged right after this, because the first blend waits for the first timer
  // frame.
  settings->replaceState(settings->state().copyWith({.themeMode = ThemeMode::Dark}));
  EXPECT_TRUE(root->darkActive());
  EXPECT_NE(QApplication::palette(), root->themes().dark) << "the fade has only begun";
  // Six frames of 16 ms fall due in these 100 ms, the last at 96 ms, so the palette is a blend of
  // both themes.
  clock.advance(AppRoot::kThemeAnimationMs / 2);
  const QPalette halfway = QApplication::palette();
  EXPECT_NE(halfway, light);
  EXPECT_NE(halfway, root->themes().dark);
  // This brings the total to 216 ms. The frame at 192 ms is still short of 200, and the one at 208
  // ms sets the exact target and drops the timer.
  clock.advance(AppRoot::kThemeAnimationMs / 2 + AppRoot::kThemeFrameMs);
  EXPECT_EQ(QApplication::palette(), root->themes().dark) << "the fade ends on its first frame after its time";
  EXPECT_EQ(clock.pendingTimers(), 0);

  // Changed again halfway: the fade turns and ends at the newest choice.
  settings->replaceState(settings->state().copyWith({.themeMode = ThemeMode::Light}));
  clock.advance(AppRoot::kThemeAnimationMs / 2);
  // The mode stays light and just the seed changes, which must replace the running fade and not
  // add a second one.
  settings->replaceState(settings->state().copyWith({.primaryColor = 0xFF00897Bu}));
  EXPECT_NE(root->themes().light, light);
  // Counted from the colour change, 216 ms is again enough for a whole fade.
  clock.advance(AppRoot::kThemeAnimationMs + AppRoot::kThemeFrameMs);
  EXPECT_EQ(QApplication::palette(), root->themes().light);
  clock.advance(2 * AppRoot::kThemeAnimationMs);
  EXPECT_EQ(QApplication::palette(), root->themes().light) << "no earlier fade comes back";
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(AppRootTest, EscapeClosesTheTopScreenButNeverHome) {
  AppRoot* root = makeRoot();
  root->setHome(new QLabel("home"));
  auto* settingsScreen = new QLabel("settings");
  root->push(settingsScreen);
  showActive();
  EXPECT_EQ(root->currentScreen(), settingsScreen);

  QTest::keyClick(window.get(), Qt::Key_Escape);
  // The stack shrinks at once, while the popped label is deleted later; settingsScreen must not be
  // used from here on.
  EXPECT_EQ(root->depth(), 1);
  EXPECT_EQ(qobject_cast<QLabel*>(root->currentScreen())->text(), "home");

  // With home alone on the stack, pop() returns false and leaves both the screen and the window as
  // they are.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(root->depth(), 1);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(AppRootTest, MetaWClosesThePanelAfterTheDelay) {
  makeRoot();
  showActive();
  QTest::keyClick(window.get(), Qt::Key_W, Qt::MetaModifier);
  // Stops at 199 ms, so the single millisecond that follows lands exactly on the 200 ms delay.
  clock.advance(AppRoot::kCloseDelayMs - 1);
  EXPECT_TRUE(window->isVisible()) << "not before the delay";
  clock.advance(1);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(AppRootTest, MetaWRunsTheCloseHandlerOnlyWhileTheRootLives) {
  AppRoot* root = makeRoot();
  int closed = 0;
  root->setCloseHandler([&] { ++closed; });
  showActive();
  QTest::keyClick(window.get(), Qt::Key_W, Qt::MetaModifier);
  clock.advance(AppRoot::kCloseDelayMs);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(window->isVisible()) << "the handler replaces hiding";

  // Starts a second delay, which is still pending when the root is deleted.
  QTest::keyClick(window.get(), Qt::Key_W, Qt::MetaModifier);
  // Deleting the root also takes it off the window's list of children, so TearDown does not delete
  // it again.
  delete root;  // unmounted before the delay ends
  EXPECT_EQ(clock.pendingTimers(), 0) << "its timer went with it";
  clock.advance(2 * AppRoot::kCloseDelayMs);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace quorvane
