// The edge trigger over the real in-process channel, with the runner's side
// played by a handler that records the calls and answers as told.

#include "app/edge_trigger_helper.h"
#include "app/window_presentation.h"
#include "platform/testing/fake_window_facility.h"
#include "platform/testing/manual_clock.h"
#include "platform/testing/qt_test_environment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>

namespace quorvane {
namespace {

const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QCoreApplication>("edge_trigger_helper_test"));

class EdgeTriggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installWindowPresentation(window, clock, [this] { return settings; });
    runner.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodResult> {
      QString text = call.method;
      if (const ChannelMap* map = call.arguments.toMap()) {
        text += QStringLiteral(" onRight=%1").arg(map->value("onRight").toBool().value_or(false));
      }
      calls << text;
      lastArguments = call.arguments;
      if (!replies.empty()) {
        MethodResult r = replies.front();
        replies.pop_front();
        co_return r;
      }
      co_return MethodResult::success(true);
    });
  }

  void apply(bool enabled, bool onRight) { QCoro::waitFor(helper.applyEdgeTrigger(enabled, onRight)); }

  // Sends "edgeTrigger" from the runner's side and lets it arrive.
  void trigger() {
    runner.notify("edgeTrigger", ChannelMap{{"onRight", true}});
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  InProcessMessenger messenger;
  MethodChannel runner{kNativeChannelName, messenger.runnerEnd()};
  MethodChannel app{kNativeChannelName, messenger.applicationEnd()};
  ManualClock clock;
  FakeWindowFacility window;
  PresentationSettings settings;
  EdgeTriggerHelper helper{app, clock};
  QStringList calls;
  ChannelValue lastArguments;
  std::deque<MethodResult> replies;
};

TEST_F(EdgeTriggerTest, StartSendsTheSideAndTheMonitorsFigures) {
  apply(true, false);
  EXPECT_EQ(lastArguments,
            ChannelValue(ChannelMap{{"onRight", false}, {"threshold", 1}, {"dwellMs", 200}, {"cooldownMs", 800}}));
  EXPECT_TRUE(helper.edgeMonitorRunning());
  EXPECT_FALSE(helper.edgeMonitorSide());
}

TEST_F(EdgeTriggerTest, CallsFollowTheSettings) {
  struct Apply {
    bool enabled, onRight;
  };
  const struct {
    const char* name;
    std::vector<Apply> applies;
    std::deque<MethodResult> replies;
    QStringList expected;
    bool running;
  } cases[] = {
      {"same side twice starts once", {{true, true}, {true, true}}, {}, {"startEdgeMonitor onRight=1"}, true},
      {"a side change starts again without a stop",
       {{true, true}, {true, false}},
       {},
       {"startEdgeMonitor onRight=1", "startEdgeMonitor onRight=0"},
       true},
      {"off after on stops",
       {{true, true}, {false, true}},
       {},
       {"startEdgeMonitor onRight=1", "stopEdgeMonitor"},
       false},
      {"off after a failed start still stops",
       {{true, true}, {false, true}},
       {MethodResult::error("busy", "no display")},
       {"startEdgeMonitor onRight=1", "stopEdgeMonitor"},
       false},
      {"off when never started still stops", {{false, true}}, {}, {"stopEdgeMonitor"}, false},
      {"off twice stops twice", {{false, true}, {false, true}}, {}, {"stopEdgeMonitor", "stopEdgeMonitor"}, false},
      {"a null reply counts as not running, so the next apply starts again",
       {{true, true}, {true, true}},
       {MethodResult::success()},
       {"startEdgeMonitor onRight=1", "startEdgeMonitor onRight=1"},
       true},
      {"not implemented counts as not running",
       {{true, true}},
       {MethodResult::notImplemented()},
       {"startEdgeMonitor onRight=1"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeTriggerHelper fresh(app, clock);
    calls.clear();
    replies = c.replies;
    for (const Apply& a : c.applies) QCoro::waitFor(fresh.applyEdgeTrigger(a.enabled, a.onRight));
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(fresh.edgeMonitorRunning(), c.running);
  }
}

TEST_F(EdgeTriggerTest, OverlappingAppliesEndAtTheLatestWish) {
  // Turned off while the start is still on its way: the monitor must end up
  // stopped, not running because the start's reply came last.
  auto on = helper.applyEdgeTrigger(true, true);
  auto off = helper.applyEdgeTrigger(false, true);
  QCoro::waitFor(on);
  QCoro::waitFor(off);
  EXPECT_EQ(calls, QStringList({"startEdgeMonitor onRight=1", "stopEdgeMonitor"}));
  EXPECT_FALSE(helper.edgeMonitorRunning());
}

TEST_F(EdgeTriggerTest, TriggersCloserThanTheDebounceShowOnce) {
  settings.slideAnimation = false;
  apply(true, true);
  trigger();
  EXPECT_TRUE(window.visible);
  hideMainWindow();

  clock.advance(599);
  trigger();
  EXPECT_FALSE(window.visible) << "599 ms after the last trigger";
  EXPECT_EQ(helper.lastEdgeTrigger(), 0);

  clock.advance(1);
  trigger();
  EXPECT_TRUE(window.visible) << "600 ms after the last trigger";
  EXPECT_EQ(helper.lastEdgeTrigger(), 600);
}

TEST_F(EdgeTriggerTest, ATriggerDuringASlideIsDroppedWhole) {
  apply(true, true);
  trigger();  // starts the slide in at 0
  ASSERT_TRUE(slideInProgress());
  clock.advance(200);
  trigger();
  EXPECT_EQ(helper.lastEdgeTrigger(), 0) << "a dropped trigger does not move the last one";
  clock.advance(200);
  ASSERT_FALSE(slideInProgress());
  settings.slideAnimation = false;
  hideMainWindow();

  clock.advance(220);  // 620 ms after the first trigger, 420 after the dropped one
  trigger();
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(helper.lastEdgeTrigger(), 620);
}

TEST_F(EdgeTriggerTest, TriggersOnlyCountWhileTheMonitorRuns) {
  settings.slideAnimation = false;
  apply(true, true);
  apply(false, true);
  trigger();
  EXPECT_FALSE(window.visible);
  EXPECT_FALSE(helper.lastEdgeTrigger().has_value());
}

TEST_F(EdgeTriggerTest, OtherCallsFromTheRunnerAreNotImplemented) {
  apply(true, true);
  const MethodResult r = QCoro::waitFor(runner.invokeMethod("edgeTrigger2"));
  EXPECT_TRUE(r.isNotImplemented());
}

}  // namespace
}  // namespace quorvane
