// The runner's panel window on a real X display with a real window manager
// (openbox): where the slides leave it, what the window manager is told,
// and how it answers moves and the loss of focus.

#include "app/window_placement.h"
#include "app/window_presentation.h"
#include "app/window_watcher.h"
#include "platform/x11_window.h"
#include "runner/main_panel_window.h"
#include "runner/testing/window_manager_environment.h"
#include "runner/testing/x11_desktop.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

using testing::activeWindow;
using testing::isViewable;
using testing::netWmStates;
using testing::rootGeometry;
using testing::spinUntil;

class PanelEnvironment : public testing::WindowManagerEnvironment<QApplication> {
 public:
  PanelEnvironment() : WindowManagerEnvironment("panel_window_test") {}
  void SetUp() override {
    WindowManagerEnvironment::SetUp();
    QApplication::setQuitOnLastWindowClosed(false);
  }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new PanelEnvironment);

class PanelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PanelEnvironment::windowManagerRuns());
    window = std::make_unique<MainPanelWindow>();
    installWindowPresentation(*window->windowFacility(), systemClock(), [this] { return settings; });
    placement = std::make_unique<WindowPlacement>(WindowPreferences{[] { return std::optional<double>(); },
                                                                    [this](double width) {
                                                                      savedWidths << width;
                                                                      return true;
                                                                    },
                                                                    [this] { return settings.windowOnRight; }});
    applyInitialWindowSize(*placement);
    watcher = std::make_unique<WindowWatcher>(*placement, systemClock());
    id = static_cast<unsigned long>(window->winId());
    screen = QApplication::primaryScreen()->geometry();
  }
  void TearDown() override {
    watcher.reset();
    window.reset();
  }

  // Shows the panel and waits until the X server has it where it belongs.
  ::testing::AssertionResult showAndSettle(int expectedX) {
    showMainWindow();
    const bool placed = spinUntil([&] {
      return !slideInProgress() && isViewable(id) && rootGeometry(id).x() == expectedX && rootGeometry(id).y() == 0;
    });
    if (placed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "panel at " << rootGeometry(id).x() << "," << rootGeometry(id).y()
                                         << " viewable " << isViewable(id) << ", expected x " << expectedX;
  }

  PresentationSettings settings;
  std::unique_ptr<MainPanelWindow> window;
  std::unique_ptr<WindowPlacement> placement;
  std::unique_ptr<WindowWatcher> watcher;
  unsigned long id = 0;
  QRect screen;
  QList<double> savedWidths;
};

TEST_F(PanelWindowTest, SlidesFlushToItsEdgeAboveAllOnEveryWorkspace) {
  for (bool onRight : {true, false}) {
    SCOPED_TRACE(onRight ? "right" : "left");
    settings.windowOnRight = onRight;
    const int width = window->width();
    ASSERT_TRUE(showAndSettle(onRight ? screen.width() - width : 0));
    EXPECT_EQ(rootGeometry(id).height(), screen.height());
    const QStringList states = netWmStates(id);
    for (const char* wanted : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
      EXPECT_TRUE(states.contains(QString::fromLatin1(wanted))) << wanted << " in " << states.join(' ').toStdString();
    }
    // On every workspace: openbox knows no STICKY state and keeps the
    // all-workspaces desktop number instead; other window managers take either.
    EXPECT_TRUE(states.contains("_NET_WM_STATE_STICKY") || testing::netWmDesktop(id) == 0xFFFFFFFFul)
        << "desktop " << testing::netWmDesktop(id);
    hideMainWindow();
    EXPECT_TRUE(spinUntil([&] { return !slideInProgress() && !isViewable(id); }))
        << "in progress " << slideInProgress() << " visible " << window->isVisible() << " x " << rootGeometry(id).x();
  }
}

TEST_F(PanelWindowTest, AMovedPanelSnapsBackToItsEdge) {
  ASSERT_TRUE(showAndSettle(screen.width() - window->width()));
  testing::run("xdotool", {"windowmove", QString::number(id), "700", "200"});
  EXPECT_TRUE(spinUntil([&] {
    const QRect r = rootGeometry(id);
    return r.x() == screen.width() - window->width() && r.y() == 0;
  })) << rootGeometry(id).x()
      << "," << rootGeometry(id).y();
}

TEST_F(PanelWindowTest, ClosingThePanelOnlyHidesItButQuittingStillCloses) {
  ASSERT_TRUE(showAndSettle(screen.width() - window->width()));
  testing::requestClose(id);
  EXPECT_TRUE(spinUntil([&] { return !slideInProgress() && !isViewable(id); })) << "the close hid the panel";
  EXPECT_EQ(savedWidths, QList<double>{400}) << "through the watcher's close handling, which keeps the width";

  // The toolkit closes every window when the program quits; the panel must
  // not refuse, or the quit would be cancelled.
  ASSERT_TRUE(showAndSettle(screen.width() - window->width()));
  EXPECT_TRUE(window->close());
}

TEST_F(PanelWindowTest, OurOwnDialogsAndMenusTakingTheFocusDoNotHideThePanel) {
  for (const char* kind : {"dialog", "menu"}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(showAndSettle(screen.width() - window->width()));
    window->activateWindow();
    ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow(); })) << "the panel has the focus";
    const testing::ToolkitFocusEvents focusEvents;
    std::unique_ptr<QWidget> other;
    unsigned long nowActive = id;
    if (QByteArray(kind) == "dialog") {
      auto* dialog = new QDialog;
      dialog->setWindowTitle("Quorvane dialog");
      dialog->resize(300, 200);
      dialog->show();
      dialog->activateWindow();
      other.reset(dialog);
      nowActive = static_cast<unsigned long>(dialog->winId());
      ASSERT_TRUE(spinUntil([&] { return dialog->isActiveWindow(); }));
    } else {
      auto* menu = new QMenu(window.get());
      menu->addAction("Settings");
      menu->addAction("About");
      menu->popup(QPoint(screen.width() - 300, 100));
      other.reset(menu);
      ASSERT_TRUE(spinUntil([&] { return QApplication::activePopupWidget() == menu; }));
    }
    // The window manager has made the dialog the active window (a menu
    // leaves the panel active), every event the X server had sent by then
    // has been handled, and the toolkit's last word on the focus is that one
    // of our windows holds it: no report of a focus gone elsewhere is on its
    // way, and the panel has heard all it will of this change.
    ASSERT_TRUE(spinUntil([&] { return activeWindow() == nowActive; }))
        << "active 0x" << std::hex << activeWindow() << ", wanted 0x" << nowActive;
    ASSERT_TRUE(testing::roundTripThroughToolkit(id));
    EXPECT_TRUE(focusEvents.lastWasFocusIn()) << focusEvents.describe().toStdString();
    EXPECT_FALSE(slideInProgress());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(isViewable(id));
    other->close();
    other.reset();
  }
}

TEST_F(PanelWindowTest, TheInnerEdgeResizesThePanelWithinItsLimits) {
  for (bool onRight : {true, false}) {
    SCOPED_TRACE(onRight ? "right" : "left");
    settings.windowOnRight = onRight;
    ASSERT_TRUE(showAndSettle(onRight ? screen.width() - window->width() : 0));
    // Drag targets for a wanted width; the grip is grabbed 2 points inside
    // the inner edge. Far drags are held by the limits.
    const auto dragFor = [&](int width) { return onRight ? screen.width() - width + 2 : width - 3; };
    const struct {
      int dragTo;
      int width;
    } cases[] = {
        {dragFor(520), 520}, {dragFor(900), 650}, {dragFor(60), 280}, {dragFor(333), 333}, {dragFor(400), 400}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.width);
      const QRect before = rootGeometry(id);
      const int grab = onRight ? before.x() + 2 : before.x() + before.width() - 3;
      testing::run("xdotool", {"mousemove", QString::number(grab), "500", "mousedown", "1"});
      testing::run("xdotool", {"mousemove", QString::number((grab + c.dragTo) / 2), "500"});
      testing::run("xdotool", {"mousemove", QString::number(c.dragTo), "500"});
      testing::run("xdotool", {"mouseup", "1"});
      EXPECT_TRUE(spinUntil([&] {
        const QRect r = rootGeometry(id);
        const bool glued = onRight ? r.x() + r.width() == screen.width() : r.x() == 0;
        return r.width() == c.width && glued && r.y() == 0 && r.height() == screen.height();
      })) << rootGeometry(id).x()
          << " " << rootGeometry(id).width();
      EXPECT_TRUE(spinUntil([&] { return !savedWidths.isEmpty() && savedWidths.last() == c.width; }))
          << (savedWidths.isEmpty() ? -1 : savedWidths.last());
    }
    testing::run("xdotool", {"mousemove", "960", "540"});
    hideMainWindow();
    ASSERT_TRUE(spinUntil([&] { return !slideInProgress() && !isViewable(id); }));
  }
}

TEST_F(PanelWindowTest, AnotherProgramTakingTheFocusHidesThePanel) {
  ASSERT_TRUE(showAndSettle(screen.width() - window->width()));
  ASSERT_TRUE(spinUntil([&] { return window->isActiveWindow(); })) << "the panel has the focus";
  QProcess other;
  other.start(QV_TEST_WINDOW_PATH, {"OtherApp"});
  ASSERT_TRUE(other.waitForStarted(10000));
  EXPECT_TRUE(spinUntil([&] { return !isViewable(id); }, 20000)) << "the panel slid away";
  other.kill();
  other.waitForFinished(5000);
}

}  // namespace
}  // namespace quorvane
