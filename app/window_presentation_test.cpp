// The panel's geometry and its slides, against a window facility without a
// window and a clock that moves only when the test says so.

#include "app/window_presentation.h"
#include "app/window_placement.h"
#include "app/window_watcher.h"
#include "platform/testing/fake_window_facility.h"
#include "platform/testing/manual_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

// With no visible frame given, the isNull test makes the whole frame visible, so a test passes the
// second rectangle only when a dock or bar takes space.
DisplayInfo display(QRectF frame, QRectF visible = {}) {
  DisplayInfo d;
  d.frame = frame;
  d.visibleFrame = visible.isNull() ? frame : visible;
  return d;
}

// A 400 wide panel on the right rests at 1920 - 400 = 1520 and waits off screen at 1920; on the
// left it rests at 0 and waits at -400. Most of the expected numbers below follow from this.
const QRectF kScreen(0, 0, 1920, 1080);

struct EdgeRectCase {
  const char* name;
  DisplayInfo display;
  bool onRight;
  double width;
  QRectF expected;
};

// Each expected left edge is the visible frame's right edge minus the width on the right side, or
// its left edge on the left side. With a dock of 64 on the left, the left panel starts at 64,
// while the right one stays at 64 + 1856 - 400 = 1520. A width of 650 on a 300 wide display is cut
// to 300 first, which gives left 0.
TEST(ComputeEdgeRect, GluesThePanelToTheVisibleFrameInLogicalUnits) {
  // The expected left edge is 1280 - 400 = 880; dividing or multiplying by the scale factor
  // anywhere would miss it.
  DisplayInfo hiDpi = display(QRectF(0, 0, 1280, 800));
  hiDpi.scaleFactor = 2.0;  // logical coordinates already account for it
  const EdgeRectCase cases[] = {
      {"right", display(kScreen), true, 400, QRectF(1520, 0, 400, 1080)},
      {"left", display(kScreen), false, 400, QRectF(0, 0, 400, 1080)},
      {"right, widest", display(kScreen), true, 650, QRectF(1270, 0, 650, 1080)},
      {"left, narrowest", display(kScreen), false, 280, QRectF(0, 0, 280, 1080)},
      {"dock on the left, right side", display(kScreen, QRectF(64, 0, 1856, 1080)), true, 400,
       QRectF(1520, 0, 400, 1080)},
      {"dock on the left, left side", display(kScreen, QRectF(64, 0, 1856, 1080)), false, 400,
       QRectF(64, 0, 400, 1080)},
      {"top panel", display(kScreen, QRectF(0, 30, 1920, 1050)), true, 400, QRectF(1520, 30, 400, 1050)},
      {"wider than the visible frame", display(QRectF(0, 0, 300, 600)), true, 650, QRectF(0, 0, 300, 600)},
      {"display not at the origin", display(QRectF(1920, 0, 1280, 1024)), true, 400, QRectF(2800, 0, 400, 1024)},
      {"scaled display", hiDpi, true, 400, QRectF(880, 0, 400, 800)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(computeEdgeRect(c.display, c.onRight, c.width), c.expected);
  }
}

// Installs a fresh window and clock before each test, because the presentation state is shared by
// the process. Time stands still until a test advances the clock, so a slide can be examined at an
// exact millisecond.
class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The function returns the member as it is at the time of the call, so a test can change
    // settings between two slides and the next slide picks the change up.
    installWindowPresentation(window, clock, [this] { return settings; });
  }

  // Runs the clock until the current slide has ended.
  void finishSlide() {
    // A full slide takes 400 / 16 = 25 ticks. The limit of 100 ticks turns a slide that never ends
    // into a failed expectation instead of a hanging test.
    for (int i = 0; i < 100 && slideInProgress(); ++i) clock.advance(kSlideTickMs);
  }

  FakeWindowFacility window;
  ManualClock clock;
  PresentationSettings settings;
};

struct AllowedCase {
  const char* name;
  QList<DisplayInfo> displays;
  bool onRight;
  bool expected;
};

// The way out is the resting rectangle shifted by its own width. On the right that is 1920 to
// 2320, which runs into a neighbour starting at 1920; on the left it is -400 to 0, inside a
// neighbour spanning -1280 to 0. With a left dock the panel moves from 64 to -336 and still
// overlaps its own display, which must not count as a crossing.
TEST_F(PresentationTest, SlideAllowedOnlyWhenTheWayOutCrossesNoDisplay) {
  const DisplayInfo docked = display(kScreen, QRectF(64, 0, 1856, 1080));
  const DisplayInfo rightNeighbour = display(QRectF(1920, 0, 1280, 1024));
  const DisplayInfo leftNeighbour = display(QRectF(-1280, 0, 1280, 1024));
  const AllowedCase cases[] = {
      {"one display, right", {display(kScreen)}, true, true},
      {"one display, left", {display(kScreen)}, false, true},
      {"dock on the left does not stop the right side", {docked}, true, true},
      {"dock on the left, left side", {docked}, false, true},
      {"neighbour on the right, right side", {display(kScreen), rightNeighbour}, true, false},
      {"neighbour on the right, left side", {display(kScreen), rightNeighbour}, false, true},
      {"neighbour on the left, left side", {display(kScreen), leftNeighbour}, false, false},
      {"no display", {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The displays have to be set first, since the computeEdgeRect overload without a display
    // argument takes the primary one from the installed facility.
    window.displayList = c.displays;
    const QRectF target = computeEdgeRect(c.onRight, 400);
    EXPECT_EQ(slideAllowed(target.translated(c.onRight ? 400 : -400, 0)), c.expected);
  }
}

// The show curve starts fast and settles, with 60 percent of the way done after a quarter of the
// time; the hide curve starts slowly, with under 4 percent. Swapping the two would fail at both
// inner points.
TEST(SlideCurves, EasedProgressAtQuarterPoints) {
  struct Case {
    double t, show, hide;
  };
  // Reference values of the two timing curves, computed independently.
  const Case cases[] = {{0, 0, 0}, {0.25, 0.600300, 0.038683}, {0.5, 0.875094, 0.145268}, {1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(easeShow(c.t), c.show, 1e-5);
    EXPECT_NEAR(easeHide(c.t), c.hide, 1e-5);
  }
}

TEST(SlideCurves, PanelPositionsAtQuarterPoints) {
  struct Case {
    const char* name;
    double from, to;
    bool show;
    qint64 ms;
    double left;
  };
  // A position is from + (to - from) * eased progress. At 100 of 400 ms a show gives 1920 - 400 *
  // 0.600300, about 1679.88; at 200 ms a hide gives 1520 + 400 * 0.145268, about 1578.11. Time
  // past 400 ms counts as the end, so a late tick cannot overshoot the target.
  const Case cases[] = {
      {"in from the right, start", 1920, 1520, true, 0, 1920},
      {"in from the right, 1/4", 1920, 1520, true, 100, 1679.879979},
      {"in from the right, 1/2", 1920, 1520, true, 200, 1569.962353},
      {"in from the right, end", 1920, 1520, true, 400, 1520},
      {"out to the right, 1/4", 1520, 1920, false, 100, 1535.473335},
      {"out to the right, 1/2", 1520, 1920, false, 200, 1578.107345},
      {"out to the right, end", 1520, 1920, false, 400, 1920},
      {"in from the left, 1/4", -400, 0, true, 100, -159.879979},
      {"in from the left, 1/2", -400, 0, true, 200, -49.962353},
      {"out to the left, 1/2", 0, -400, false, 200, -58.107345},
      {"past the end stays at the end", 1920, 1520, true, 450, 1520},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(slideLeft(c.from, c.to, c.ms, c.show), c.left, 1e-4);
  }
}

// Follows one full show and one full hide on each side. The order matters: the window is placed
// off screen and made visible first, is focused only on arrival, and on the way out stays visible
// until the slide is over.
TEST_F(PresentationTest, ShowSlidesInFromOffScreenAndFocusesAtTheEnd) {
  for (bool onRight : {true, false}) {
    SCOPED_TRACE(onRight);
    settings.windowOnRight = onRight;
    // Both sides share one window, so the traces of the first pass are cleared before the second.
    window.visible = false;
    window.focusCount = 0;
    window.positions.clear();
    const double target = onRight ? 1520 : 0;
    const double offscreen = onRight ? 1920 : -400;

    showMainWindow();
    EXPECT_TRUE(slideInProgress());
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.rect, QRectF(offscreen, 0, 400, 1080)) << "shown off screen first";
    // Both limits carry the full height of 1080, so the width alone can vary, between 280 and 650.
    EXPECT_EQ(window.minimumSize, QSizeF(280, 1080));
    EXPECT_EQ(window.maximumSize, QSizeF(650, 1080));
    // The inner edge is the one facing the middle of the screen: the left edge of a right panel,
    // and the right edge of a left one.
    EXPECT_EQ(window.innerEdgeOnLeft, onRight);

    // 96 ms is exactly six ticks, so the last position set belongs to the same elapsed time that
    // slideLeft is asked for.
    clock.advance(96);
    EXPECT_NEAR(window.rect.left(), slideLeft(offscreen, target, 96, true), 1e-9);
    EXPECT_EQ(window.focusCount, 0);
    finishSlide();
    EXPECT_EQ(window.rect, QRectF(target, 0, 400, 1080));
    EXPECT_EQ(window.focusCount, 1);
    EXPECT_FALSE(slideInProgress());
    for (const QPointF& p : window.positions) EXPECT_EQ(p.y(), 0);

    hideMainWindow();
    EXPECT_TRUE(window.visible) << "visible while sliding out";
    finishSlide();
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.rect.left(), offscreen);
  }
}

// Two separate reasons lead to an instant slide: the setting is off, or slideAllowed refuses
// because the neighbour at 1920 lies on the way out. In both, position, visibility and focus must
// be final when the call returns, without advancing the clock.
TEST_F(PresentationTest, WithoutAnimationThePanelJumpsToItsPlace) {
  const struct {
    const char* name;
    bool animationSetting;
    QList<DisplayInfo> displays;
  } cases[] = {
      {"animation off", false, {display(kScreen)}},
      {"a display on the way out", true, {display(kScreen), display(QRectF(1920, 0, 1280, 1024))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings.slideAnimation = c.animationSetting;
    window.displayList = c.displays;
    window.visible = false;
    window.focusCount = 0;
    // Compared relative to this reading, because the counter belongs to the process rather than to
    // the fixture.
    const int generation = slideGeneration();
    showMainWindow();
    EXPECT_FALSE(slideInProgress());
    EXPECT_EQ(slideGeneration(), generation + 1) << "an instant slide is a slide too";
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.rect, QRectF(1520, 0, 400, 1080));
    EXPECT_EQ(window.focusCount, 1);
    hideMainWindow();
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(slideGeneration(), generation + 2);
  }
}

// The log must hold the focus request and nothing else: a panel already in place is neither moved
// nor resized, and no new generation starts.
TEST_F(PresentationTest, ShowingWhileVisibleOnlyFocuses) {
  settings.slideAnimation = false;
  showMainWindow();
  window.log.clear();
  const int generation = slideGeneration();
  showMainWindow();
  EXPECT_EQ(window.log, QStringList{"focus"});
  EXPECT_EQ(slideGeneration(), generation);
}

// Interrupts a show halfway with a hide. An animated hide takes over the progress flag and must
// keep it when the stale show stops; an instant hide has to leave the flag cleared itself.
TEST_F(PresentationTest, OnlyTheCurrentSlideEndsTheSlideInProgress) {
  struct Case {
    const char* name;
    bool secondAnimated;
  };
  for (const Case c : {Case{"animated hide over a show", true}, Case{"instant hide over a show", false}}) {
    SCOPED_TRACE(c.name);
    window.visible = false;
    settings.slideAnimation = true;
    showMainWindow();
    // Half of the slide: the last tick fell at 192 ms, and the next one, due at 208 ms, is still
    // pending when the hide begins.
    clock.advance(200);

    settings.slideAnimation = c.secondAnimated;
    hideMainWindow();
    clock.advance(kSlideTickMs);  // the show's next tick sees its generation is stale
    if (c.secondAnimated) {
      EXPECT_TRUE(slideInProgress()) << "the superseded show must not clear the running hide's flag";
      EXPECT_TRUE(window.visible);
      const double before = window.rect.left();
      clock.advance(kSlideTickMs);
      EXPECT_GT(window.rect.left(), before) << "moving outwards now";
      finishSlide();
    }
    EXPECT_FALSE(slideInProgress());
    EXPECT_FALSE(window.visible);
    const QRectF parked = window.rect;
    // Longer than two whole slides, so a tick left over from either one would have fired by now.
    clock.advance(1000);
    EXPECT_EQ(window.rect, parked) << "the stale show never moves the panel again";
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(window.focusCount, 0) << "nor focuses it";
    window.focusCount = 0;
  }
}

// While sliding out the window still reports itself visible, so a show that looked at visibility
// alone would merely focus it and the hide would then finish. Both requests must start a new slide
// instead.
TEST_F(PresentationTest, ShowDuringAHideAnimationIsNotLost) {
  for (const char* request : {"show", "toggle"}) {
    SCOPED_TRACE(request);
    settings.slideAnimation = false;
    showMainWindow();
    settings.slideAnimation = true;
    hideMainWindow();
    clock.advance(160);
    ASSERT_TRUE(window.visible);
    // Turning back means moving left from here towards 1520. A show that restarted from its
    // off-screen place at 1920 would land to the right of this value and fail the check.
    const double caughtAt = window.rect.left();
    if (QString::fromLatin1(request) == "show") {
      showMainWindow();
    } else {
      toggleMainWindow();
    }
    clock.advance(kSlideTickMs);
    EXPECT_LT(window.rect.left(), caughtAt) << "turns back from where it was, without a jump out";
    finishSlide();
    // Gives the superseded hide time to reach its end, where it would have made the window
    // invisible.
    clock.advance(1000);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.rect, QRectF(1520, 0, 400, 1080));
    EXPECT_FALSE(slideInProgress());
  }
}

// Animation is on by default here, so it is the hidden state that makes this slide instant. The
// generation still advances, which also retires a slide that might be running.
TEST_F(PresentationTest, HidingAHiddenPanelEndsAtOnce) {
  // The focus leaves a panel only after it was unmapped; that late blur must
  // not start a slide that blocks edge triggers for its whole length.
  ASSERT_FALSE(window.visible);
  const int generation = slideGeneration();
  hideMainWindow();
  EXPECT_FALSE(slideInProgress());
  EXPECT_EQ(slideGeneration(), generation + 1);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(PresentationTest, ToggleHidesAVisiblePanelAndShowsAHiddenOne) {
  settings.slideAnimation = false;
  toggleMainWindow();
  EXPECT_TRUE(window.visible);
  toggleMainWindow();
  EXPECT_FALSE(window.visible);
}

// A missing width and NaN fall back to 400, while every other value is clamped to 280..650,
// infinities included. NaN needs its own case because comparisons with it are false, so a plain
// clamp may let it through.
TEST(WindowWidth, StoredWidthIsHeldToTheLimitsWhenRead) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::optional<double> stored;
    double expected;
  } cases[] = {{std::nullopt, 400}, {nan, 400}, {-120, 280}, {0, 280},    {-inf, 280}, {279.5, 280},
               {280, 280},          {512, 512}, {650, 650},  {1e12, 650}, {inf, 650}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? *c.stored : -1);
    EXPECT_EQ(usableWindowWidth(c.stored), c.expected);
  }
}

// Adds a placement whose preferences are plain members, so a test sets what is stored and reads
// what was saved. The placement is built in the constructor, before SetUp installs the window
// facility.
class PlacementTest : public PresentationTest {
 protected:
  PlacementTest()
      : placement(WindowPreferences{[this] { return storedWidth; },
                                    [this](double w) {
                                      saved << w;
                                      return true;
                                    },
                                    [this] { return sideOnRight; }}) {}

  std::optional<double> storedWidth;
  QList<double> saved;
  // Feeds the placement only; slides take their side from settings.windowOnRight. Both start on
  // the right, and a test mixing placement and slides must keep them equal.
  bool sideOnRight = true;
  WindowPlacement placement;
};

TEST_F(PlacementTest, InitialSizeUsesTheStoredWidthWithinLimits) {
  const struct {
    std::optional<double> stored;
    bool onRight;
    QRectF expected;
  } cases[] = {
      {std::nullopt, true, QRectF(1520, 0, 400, 1080)},
      {std::numeric_limits<double>::quiet_NaN(), true, QRectF(1520, 0, 400, 1080)},
      {1e9, true, QRectF(1270, 0, 650, 1080)},
      {-3, false, QRectF(0, 0, 280, 1080)},
      {500, false, QRectF(0, 0, 500, 1080)},
  };
  // One placement serves all cases, so this also shows that width and side are read anew on each
  // call. A stored 1e9 becomes 650 and the left edge 1920 - 650 = 1270.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.width());
    storedWidth = c.stored;
    sideOnRight = c.onRight;
    applyInitialWindowSize(placement);
    EXPECT_EQ(window.rect, c.expected);
    EXPECT_EQ(window.minimumSize, QSizeF(280, 1080));
    EXPECT_EQ(window.maximumSize, QSizeF(650, 1080));
  }
}

// The first clamp may move the panel into place; the second finds it there and must make no logged
// call on the window.
TEST_F(PlacementTest, ClampLeavesAPanelThatIsInPlaceAlone) {
  placement.clampWindowToEdge();
  window.log.clear();
  placement.clampWindowToEdge();
  EXPECT_TRUE(window.log.isEmpty());
}

// Starts each test with a watcher running and the panel already resting at 1520. The watcher is
// declared in the derived class, so it is destroyed before the placement and the clock it was
// given.
class WatcherTest : public PlacementTest {
 protected:
  void SetUp() override {
    // Must come first: it installs the facility that the watcher and showMainWindow work on.
    PlacementTest::SetUp();
    watcher = std::make_unique<WindowWatcher>(placement, clock);
    // Without animation the show completes inside SetUp, and a hide caused by an event can be
    // checked right after raising it.
    settings.slideAnimation = false;
    showMainWindow();
  }
  std::unique_ptr<WindowWatcher> watcher;
};

TEST_F(WatcherTest, PreventCloseIsSwitchedOnAfterTheFirstTurn) {
  EXPECT_TRUE(currentWindowPlacement() == &placement);
  window.preventClose = false;
  // Building a watcher only schedules the switch, so the flag stays false until the clock runs
  // what is due.
  auto again = std::make_unique<WindowWatcher>(placement, clock);
  EXPECT_FALSE(window.preventClose);
  clock.runDue();
  EXPECT_TRUE(window.preventClose);
}

TEST_F(WatcherTest, MovedPanelSnapsBackUnlessItIsSliding) {
  // Changing the rectangle directly plays the part of a drag; the watcher learns of it through the
  // event raised next.
  window.rect.moveLeft(900);
  window.raise(WindowEvent::Moved);
  EXPECT_EQ(window.rect, QRectF(1520, 0, 400, 1080));

  settings.slideAnimation = true;
  hideMainWindow();
  // Leaves the panel between its resting and parked places, where a snap back to 1520 would show
  // up as a change.
  clock.advance(100);
  const QRectF mid = window.rect;
  window.raise(WindowEvent::Moved);
  EXPECT_EQ(window.rect, mid) << "a slide's own moves are not fought";
}

// Width 520 belongs at 1920 - 520 = 1400, so the first resize is already in place and is just
// saved, once. The second has the wrong left edge, top and height; the width is kept and the rest
// is recomputed from the visible frame.
TEST_F(WatcherTest, ResizedPanelSavesItsWidthAndStaysOnTheEdge) {
  window.rect = QRectF(1400, 0, 520, 1080);
  window.raise(WindowEvent::Resized);
  EXPECT_EQ(saved, QList<double>{520});
  EXPECT_EQ(window.rect, QRectF(1400, 0, 520, 1080));

  window.rect = QRectF(1500, 100, 520, 700);
  window.raise(WindowEvent::Resized);
  EXPECT_EQ(window.rect, QRectF(1400, 0, 520, 1080));
}

// Either condition alone is enough to keep the panel open. Each case shows it again first, since
// the case before may have hidden it.
TEST_F(WatcherTest, BlurHidesUnlessKeptOnTopOrTheFocusStaysWithUs) {
  const struct {
    const char* name;
    bool keepOnTop;
    bool ownWindowFocused;
    bool staysVisible;
  } cases[] = {
      {"another program takes the focus", false, false, false},
      {"our own menu or dialog takes it", false, true, true},
      {"kept on top", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showMainWindow();
    settings.keepOnTop = c.keepOnTop;
    window.ownWindowFocused = c.ownWindowFocused;
    window.raise(WindowEvent::Blur);
    EXPECT_EQ(window.visible, c.staysVisible);
    settings.keepOnTop = false;
    window.ownWindowFocused = false;
  }
}

// Closing stores the current width of 400 before the panel disappears, and the window survives to
// be shown again by a later event.
TEST_F(WatcherTest, CloseSavesTheWidthAndOnlyHides) {
  window.raise(WindowEvent::Close);
  EXPECT_EQ(saved, QList<double>{400});
  EXPECT_FALSE(window.visible);
  window.raise(WindowEvent::Show);
  EXPECT_TRUE(window.visible) << "a show from outside brings the panel back in its place";
  EXPECT_EQ(window.rect, QRectF(1520, 0, 400, 1080));
}

}  // namespace
}  // namespace quorvane
