// The edge monitor's zones, dwell and cooldown, scripted on a manual clock.

#include "runner/edge_monitor.h"
#include "platform/testing/manual_clock.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace quorvane {
namespace {

// One script step: the pointer moves to `point` (when given), then time
// passes by `advanceMs`.
struct Step {
  std::optional<QPointF> point;
  qint64 advanceMs = 0;
};
Step at(double x, double y, qint64 thenMs = 0) { return Step{QPointF(x, y), thenMs}; }
Step wait(qint64 ms) { return Step{std::nullopt, ms}; }

struct Trigger {
  qint64 ms;
  bool onRight;
  bool operator==(const Trigger&) const = default;
};
void PrintTo(const Trigger& t, std::ostream* os) {
  *os << "{" << t.ms << "ms, " << (t.onRight ? "right" : "left") << "}";
}

class EdgeMonitorTest : public ::testing::Test {
 protected:
  EdgeMonitorTest() {
    monitor.setSendEdgeTrigger([this](bool onRight) { triggers.push_back({clock.nowMs(), onRight}); });
  }

  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (s.point) monitor.handleEdgePoint(*s.point);
      clock.advance(s.advanceMs);
    }
  }

  ManualClock clock;
  EdgeMonitor monitor{clock, [] { return std::optional<QRectF>(QRectF(0, 0, 1920, 1080)); }, nullptr};
  std::vector<Trigger> triggers;
};

// What the application sends.
const ChannelMap* kAppArguments(bool onRight) {
  static const ChannelMap right{{"onRight", true}, {"threshold", 1}, {"dwellMs", 200}, {"cooldownMs", 800}};
  static const ChannelMap left{{"onRight", false}, {"threshold", 1}, {"dwellMs", 200}, {"cooldownMs", 800}};
  return onRight ? &right : &left;
}

TEST_F(EdgeMonitorTest, ZonesDwellAndCooldown) {
  const struct {
    const char* name;
    bool onRight;
    std::vector<Step> steps;
    std::vector<Trigger> expected;
  } cases[] = {
      {"resting at the right edge fires after the dwell", true, {at(1919, 540, 199), wait(1)}, {{200, true}}},
      {"at the very edge", true, {at(1920 - 1, 300, 500)}, {{200, true}}},
      {"one step too far from the edge", true, {at(1918, 540, 500)}, {}},
      {"leaving before the dwell ends cancels it", true, {at(1919, 540, 150), at(1900, 540, 500)}, {}},
      {"moving inside the zone does not restart the dwell",
       true,
       {at(1919, 540, 100), at(1919, 700, 100)},
       {{200, true}}},
      {"hysteresis: a wobble just outside the threshold keeps the dwell",
       true,
       {at(1919, 540, 100), at(1916, 540, 100)},
       {{200, true}}},
      {"top corner band never fires", true, {at(1919, 24, 1000), at(1919, 3, 1000)}, {}},
      {"just below the top band fires", true, {at(1919, 25, 300)}, {{200, true}}},
      {"bottom corner band never fires", true, {at(1919, 1056, 1000), at(1919, 1079, 1000)}, {}},
      {"just above the bottom band fires", true, {at(1919, 1055, 300)}, {{200, true}}},
      {"entering a corner band cancels the dwell", true, {at(1919, 540, 100), at(1919, 10, 500)}, {}},
      {"one trigger per visit", true, {at(1919, 540, 300), at(1919, 600, 2000)}, {{200, true}}},
      {"leaving by 5 past the threshold re-arms",
       true,
       {at(1919, 540, 1000), at(1914, 540, 0), at(1919, 540, 300)},
       {{200, true}, {1200, true}}},
      {"leaving by 4 past the threshold does not",
       true,
       {at(1919, 540, 1000), at(1915, 540, 0), at(1919, 540, 1000)},
       {{200, true}}},
      {"a corner band re-arms",
       true,
       {at(1919, 540, 1000), at(1919, 5, 0), at(1919, 540, 300)},
       {{200, true}, {1200, true}}},
      {"a second trigger inside the cooldown is dropped even after re-arming",
       true,
       {at(1919, 540, 300), at(1900, 540, 0), at(1919, 540, 1000)},
       {{200, true}}},
      {"after the cooldown a new visit fires",
       true,
       {at(1919, 540, 300), at(1900, 540, 0), at(1919, 540, 1000), at(1900, 540, 0), at(1919, 540, 300)},
       {{200, true}, {1500, true}}},
      {"left side", false, {at(0, 540, 300)}, {{200, false}}},
      {"left side ignores the right edge", false, {at(1919, 540, 1000)}, {}},
      {"outside the display leaves the zone", true, {at(1919, 540, 100), at(2500, 540, 500)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    triggers.clear();
    clock.advance(10000);  // past any earlier case's cooldown
    const qint64 start = clock.nowMs();
    ASSERT_TRUE(monitor.startEdgeMonitor(kAppArguments(c.onRight)));
    run(c.steps);
    for (Trigger& t : triggers) t.ms -= start;
    EXPECT_EQ(triggers, c.expected);
    monitor.stopEdgeMonitor();
  }
}

TEST_F(EdgeMonitorTest, ZeroDwellFiresOnEntering) {
  const ChannelMap noDwell{{"onRight", true}, {"threshold", 1}, {"dwellMs", 0}, {"cooldownMs", 800}};
  monitor.startEdgeMonitor(&noDwell);
  monitor.handleEdgePoint(QPointF(1919, 540));
  EXPECT_EQ(triggers, (std::vector<Trigger>{{0, true}}));
}

TEST_F(EdgeMonitorTest, StartTakesOnlyWellTypedArguments) {
  EXPECT_TRUE(monitor.startEdgeMonitor());
  EXPECT_TRUE(monitor.onRight());
  EXPECT_EQ(monitor.threshold(), 4);
  EXPECT_EQ(monitor.dwellMs(), 120);
  EXPECT_EQ(monitor.cooldownMs(), 800);

  const ChannelMap mistyped{{"onRight", 0}, {"threshold", 2.0}, {"dwellMs", "300"}, {"cooldownMs", 500}};
  monitor.startEdgeMonitor(&mistyped);
  EXPECT_TRUE(monitor.onRight()) << "0 is not a Boolean";
  EXPECT_EQ(monitor.threshold(), 4) << "2.0 is not an integer";
  EXPECT_EQ(monitor.dwellMs(), 120);
  EXPECT_EQ(monitor.cooldownMs(), 500);

  monitor.startEdgeMonitor(nullptr);
  EXPECT_EQ(monitor.cooldownMs(), 500) << "earlier values are kept";
}

TEST_F(EdgeMonitorTest, StopResetsAndIgnoresThePointer) {
  monitor.startEdgeMonitor(kAppArguments(true));
  run({at(1919, 540, 100)});
  monitor.stopEdgeMonitor();
  monitor.stopEdgeMonitor();  // stopping a stopped monitor is fine
  EXPECT_FALSE(monitor.inZone());
  run({wait(500), at(1918, 540, 500), at(1919, 540, 500)});
  EXPECT_TRUE(triggers.empty());
}

TEST_F(EdgeMonitorTest, ARestartClearsTheCooldown) {
  monitor.startEdgeMonitor(kAppArguments(true));
  run({at(1919, 540, 300)});
  monitor.startEdgeMonitor(kAppArguments(true));
  run({at(1919, 540, 300)});
  EXPECT_EQ(triggers, (std::vector<Trigger>{{200, true}, {500, true}}));
}

class ScriptedPointer final : public PointerSource {
 public:
  bool open() override { return opens; }
  std::optional<QPointF> position() override {
    ++reads;
    return current;
  }
  bool opens = true;
  std::optional<QPointF> current;
  int reads = 0;
};

TEST(EdgeMonitorPointer, ThePolledPointerFeedsTheMonitorWhileItRuns) {
  ManualClock clock;
  ScriptedPointer pointer;
  EdgeMonitor monitor(
      clock, [] { return std::optional<QRectF>(QRectF(0, 0, 1920, 1080)); }, &pointer);
  std::vector<qint64> fired;
  monitor.setSendEdgeTrigger([&](bool) { fired.push_back(clock.nowMs()); });

  pointer.current = QPointF(1919, 540);
  clock.advance(1000);
  EXPECT_EQ(pointer.reads, 0) << "nothing is read before the start";

  ASSERT_TRUE(monitor.startEdgeMonitor(kAppArguments(true)));
  clock.advance(500);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_LE(fired[0] - 1000, 200 + EdgeMonitor::kPollIntervalMs);
  EXPECT_GE(fired[0] - 1000, 200);

  monitor.stopEdgeMonitor();
  const int reads = pointer.reads;
  clock.advance(1000);
  EXPECT_EQ(pointer.reads, reads) << "no reading after the stop";
}

TEST(EdgeMonitorPointer, StartFailsWhenThePointerCannotBeRead) {
  ManualClock clock;
  ScriptedPointer pointer;
  pointer.opens = false;
  EdgeMonitor monitor(
      clock, [] { return std::optional<QRectF>(QRectF(0, 0, 1920, 1080)); }, &pointer);
  EXPECT_FALSE(monitor.startEdgeMonitor(kAppArguments(true)));
  EXPECT_FALSE(monitor.running());
}

}  // namespace
}  // namespace quorvane
