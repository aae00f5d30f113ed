/*
 * Runs synthesizePaste against a FakeKeyboard and compares what was posted with expected event
 * lists. The first tests set the keyboard's state and wait for the result. The last two put the
 * wait on a ManualClock and step it by hand, so that they can look at the suspended coroutine
 * between two polls and need no real time.
 */
#include "runner/paste_synthesis.h"
#include "platform/testing/qt_test_environment.h"

#include "platform/testing/manual_clock.h"
#include "runner/testing/recording_native_services.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QCoreApplication>("paste_synthesis_test"));

using K = PasteKey;
constexpr PasteKeyEvent down(K key, KeyFlags flags) { return {key, true, flags}; }
constexpr PasteKeyEvent up(K key, KeyFlags flags) { return {key, false, flags}; }

// One keyboard state and all that must be posted from it, in order, an early release of V
// included.
struct PasteCase {
  const char* name;
  bool controlHeld;
  bool vHeld;
  // What currentFlags() reports. It shows up only in the early release of V; whether Control is
  // pressed depends on controlHeld.
  KeyFlags flags;
  QList<PasteKeyEvent> expected;
};

TEST(PasteSynthesisTest, EventTables) {
  const PasteCase cases[] = {
      {"nothing held: four events, Control around V",
       false,
       false,
       0,
       {down(K::Control, kControlFlag), down(K::V, kControlFlag), up(K::V, kControlFlag), up(K::Control, 0)}},
      {"Control held: V alone, two events",
       true,
       false,
       kControlFlag,
       {down(K::V, kControlFlag), up(K::V, kControlFlag)}},
      {"V held: released first with the current flags",
       false,
       true,
       kShiftFlag,
       {up(K::V, kShiftFlag), down(K::Control, kControlFlag), down(K::V, kControlFlag), up(K::V, kControlFlag),
        up(K::Control, 0)}},
      {"Control and V held",
       true,
       true,
       kControlFlag,
       {up(K::V, kControlFlag), down(K::V, kControlFlag), up(K::V, kControlFlag)}},
      {"Shift in effect, Control not: the paste carries Control alone",
       false,
       false,
       kShiftFlag | kAltFlag,
       {down(K::Control, kControlFlag), down(K::V, kControlFlag), up(K::V, kControlFlag), up(K::Control, 0)}},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKeyboard keyboard;
    keyboard.controlDown = c.controlHeld;
    keyboard.vDown = c.vHeld;
    keyboard.flags = c.flags;
    // No toTerminal is passed, so no expected list presses Shift.
    EXPECT_TRUE(QCoro::waitFor(synthesizePaste(keyboard)));
    EXPECT_EQ(keyboard.posted(), c.expected);
  }
}

TEST(PasteSynthesisTest, AnEventThatCannotBeMadePostsNothingOfThePaste) {
  FakeKeyboard keyboard;
  // Refuses the third of the four events, the V release. The two before it could be made, yet must
  // not be posted.
  keyboard.unmakeable = [](const PasteKeyEvent& e) { return e.key == K::V && !e.down; };
  EXPECT_FALSE(QCoro::waitFor(synthesizePaste(keyboard)));
  EXPECT_TRUE(keyboard.posted().isEmpty());

  // The release of a held V is separate: when it cannot be made it is
  // skipped, and the paste still goes out whole.
  FakeKeyboard held;
  held.vDown = true;
  // The flags tell the two V releases apart: the early one carries the current flags, 0 here,
  // while the paste's own carries kControlFlag and can still be made.
  held.unmakeable = [](const PasteKeyEvent& e) { return e == PasteKeyEvent{K::V, false, 0}; };
  EXPECT_TRUE(QCoro::waitFor(synthesizePaste(held)));
  EXPECT_EQ(held.posted(), pasteEvents(false));
  EXPECT_EQ(held.batches.size(), 1);
}

TEST(PasteSynthesisTest, AllEventsOfThePasteGoOutTogether) {
  FakeKeyboard keyboard;
  keyboard.vDown = true;
  EXPECT_TRUE(QCoro::waitFor(synthesizePaste(keyboard)));
  ASSERT_EQ(keyboard.batches.size(), 2);
  EXPECT_EQ(keyboard.batches[0].size(), 1) << "the held V is released on its own";
  EXPECT_EQ(keyboard.batches[1], pasteEvents(false));
}

// The wait runs on the clock and never blocks the loop: the paste is a
// coroutine suspended between two looks at the keyboard.
TEST(PasteSynthesisTest, WaitsForTheHotKeysKeysWithoutBlockingTheLoop) {
  ManualClock clock;
  FakeKeyboard keyboard;
  keyboard.otherDown = true;  // e.g. Super and Shift of the hot key still held
  // A QCoro task starts at once and runs to its first sleep, so the deadline is already fixed at
  // 1000 ms from now.
  auto paste = synthesizePaste(keyboard, {std::chrono::seconds(1), std::chrono::milliseconds(10), &clock});
  clock.advance(500);
  EXPECT_FALSE(paste.isReady());
  EXPECT_TRUE(keyboard.batches.isEmpty()) << "nothing is typed while the hot key is held";
  keyboard.otherDown = false;
  // This makes 510 ms, well under the limit, so the release and not the deadline ends the wait.
  clock.advance(10);  // the next look
  ASSERT_TRUE(paste.isReady());
  EXPECT_TRUE(QCoro::waitFor(paste));
  EXPECT_EQ(keyboard.posted(), pasteEvents(false));
}

TEST(PasteSynthesisTest, GivesUpWaitingAtTheLimitAndPastesAnyway) {
  ManualClock clock;
  FakeKeyboard keyboard;
  keyboard.otherDown = true;  // a key that is never released
  keyboard.controlDown = true;
  auto paste = synthesizePaste(keyboard, {std::chrono::milliseconds(1000), std::chrono::milliseconds(10), &clock});
  clock.advance(990);
  EXPECT_FALSE(paste.isReady()) << "still within the second";
  // At 1000 ms the clock is no longer before the deadline, and the loop ends with the key still
  // down.
  clock.advance(10);
  ASSERT_TRUE(paste.isReady());
  EXPECT_TRUE(QCoro::waitFor(paste));
  EXPECT_EQ(keyboard.posted(), pasteEvents(true));
}

}  // namespace
}  // namespace quorvane
