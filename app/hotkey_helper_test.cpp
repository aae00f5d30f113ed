#include "app/hotkey_helper.h"

#include "platform/logging.h"
#include "platform/testing/recording_global_hotkeys.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>

namespace quorvane {
namespace {

using M = HotKeyModifier;

const HotKey kC{0x70006, {M::Meta, M::Shift}};
const HotKey kV{0x70019, {M::Meta, M::Shift}};
const HotKey kAltV{0x70019, {M::Meta, M::Alt}};
const HotKey kX{0x7001b, {M::Control, M::Alt}};

QString json(const HotKey& key) { return hotkeyToJson(key); }
QString chord(const HotKey& key) { return describeChord(chordForHotkey(key)); }

void run(QCoro::Task<void> task) {
  // Registration never waits on the loop; the task is done when it returns.
  QCoro::waitFor(std::move(task));
}

struct Stored {
  QString showMain, pastePrevious, pasteSequential;
};

struct SwapCase {
  const char* name;
  Stored before;                   // registered first, from a clean start
  Stored after;                    // then registered again
  QList<HotKey> refuse;            // registrations the facility refuses in the second round
  QList<HotKey> refuseUnregister;  // releases it refuses
  QStringList calls;               // the facility's calls in the second round
  std::optional<HotKey> showMain, pastePrevious, pasteSequential;  // held afterwards
};

class HotkeyHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setRootListener(
        [this](const LogRecord& r) { logged.append("[" + r.loggerName + "] " + r.message + "|" + r.error); });
  }
  void TearDown() override { setRootListener({}); }

  testing::RecordingGlobalHotkeys facility;
  int toggles = 0, previous = 0, sequential = 0;
  HotkeyHelper helper{facility, {[this] { ++toggles; }, [this] { ++previous; }, [this] { ++sequential; }}};
  QStringList logged;
};

TEST_F(HotkeyHelperTest, SwapRules) {
  const Stored defaults{json(kC), json(kV), json(kAltV)};
  const SwapCase cases[] = {
      {"unchanged settings change nothing", defaults, defaults, {}, {}, {}, kC, kV, kAltV},
      {"a new show-main key",
       defaults,
       {json(kX), json(kV), json(kAltV)},
       {},
       {},
       {"unregister " + chord(kC), "register " + chord(kX)},
       kX,
       kV,
       kAltV},
      {"paste previous equal to show-main is removed",
       defaults,
       {json(kC), json(kC), json(kAltV)},
       {},
       {},
       {"unregister " + chord(kV)},
       kC,
       std::nullopt,
       kAltV},
      {"paste sequentially equal to paste previous is removed",
       defaults,
       {json(kC), json(kV), json(kV)},
       {},
       {},
       {"unregister " + chord(kAltV)},
       kC,
       kV,
       std::nullopt},
      {"paste sequentially equal to show-main is removed",
       defaults,
       {json(kC), json(kV), json(kC)},
       {},
       {},
       {"unregister " + chord(kAltV)},
       kC,
       kV,
       std::nullopt},
      {"a refused registration is not stored",
       defaults,
       {json(kX), json(kV), json(kAltV)},
       {kX},
       {},
       {"unregister " + chord(kC), "register " + chord(kX)},
       std::nullopt,
       kV,
       kAltV},
      {"paste sequentially may take the key paste previous could not get",
       {json(kC), json(kX), json(kAltV)},
       {json(kC), json(kV), json(kV)},
       {kV},
       {},
       {"unregister " + chord(kX), "register " + chord(kV), "unregister " + chord(kAltV), "register " + chord(kV)},
       kC,
       std::nullopt,
       std::nullopt},
      {"a refused release still leaves the action without its key",
       defaults,
       {json(kX), json(kV), json(kAltV)},
       {},
       {kC},
       {"unregister " + chord(kC), "register " + chord(kX)},
       kX,
       kV,
       kAltV},
      {"a key moving to show-main is let go by its old action first",
       defaults,
       {json(kV), json(kX), json(kAltV)},
       {},
       {},
       {"unregister " + chord(kV), "unregister " + chord(kC), "register " + chord(kV), "register " + chord(kX)},
       kV,
       kX,
       kAltV},
      {"unreadable texts give the fallbacks",
       defaults,
       {"{", "[]", "nonsense"},
       {},
       {},
       {"unregister " + chord(kAltV), "register " + chord(HotKey{0x70019, {M::Meta, M::Control}})},
       kC,
       kV,
       HotKey({0x70019, {M::Meta, M::Control}})},
  };
  for (const SwapCase& c : cases) {
    testing::RecordingGlobalHotkeys fresh;
    HotkeyHelper h(fresh, {[] {}, [] {}, [] {}});
    run(h.registerGlobalHotkeys(c.before.showMain, c.before.pastePrevious, c.before.pasteSequential));
    fresh.calls.clear();
    for (const HotKey& k : c.refuse) fresh.refuseRegister.append(chordForHotkey(k));
    for (const HotKey& k : c.refuseUnregister) fresh.refuseUnregister.append(chordForHotkey(k));
    run(h.registerGlobalHotkeys(c.after.showMain, c.after.pastePrevious, c.after.pasteSequential));
    EXPECT_EQ(fresh.calls, c.calls) << c.name;
    EXPECT_EQ(h.showMain().has_value(), c.showMain.has_value()) << c.name;
    if (h.showMain() && c.showMain) {
      EXPECT_EQ(*h.showMain(), *c.showMain) << c.name;
    }
    EXPECT_EQ(h.pastePrevious().has_value(), c.pastePrevious.has_value()) << c.name;
    if (h.pastePrevious() && c.pastePrevious) {
      EXPECT_EQ(*h.pastePrevious(), *c.pastePrevious) << c.name;
    }
    EXPECT_EQ(h.pasteSequential().has_value(), c.pasteSequential.has_value()) << c.name;
    if (h.pasteSequential() && c.pasteSequential) {
      EXPECT_EQ(*h.pasteSequential(), *c.pasteSequential) << c.name;
    }
    // Exactly what is stored is held, and nothing else.
    const int stored = h.showMain().has_value() + h.pastePrevious().has_value() + h.pasteSequential().has_value();
    EXPECT_EQ(fresh.heldCount(), stored) << c.name;
  }
}

TEST_F(HotkeyHelperTest, TheFirstRegistrationCleansUpOnceAndWiresTheThreeActions) {
  run(helper.registerGlobalHotkeys(json(kC), json(kV), json(kAltV)));
  EXPECT_EQ(facility.calls, QStringList({"unregister all", "register " + chord(kC), "register " + chord(kV),
                                         "register " + chord(kAltV)}));
  facility.calls.clear();
  run(helper.registerGlobalHotkeys(json(kC), json(kV), json(kAltV)));
  EXPECT_TRUE(facility.calls.isEmpty()) << "the clean-up runs once a run";

  EXPECT_TRUE(facility.press(chordForHotkey(kC)));
  EXPECT_TRUE(facility.press(chordForHotkey(kV)));
  EXPECT_TRUE(facility.press(chordForHotkey(kAltV)));
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(sequential, 1);
}

TEST_F(HotkeyHelperTest, FailuresAreLoggedWithTheKeyAndTheReason) {
  facility.refuseUnregisterAll = true;
  facility.refuseRegister.append(chordForHotkey(kV));
  run(helper.registerGlobalHotkeys(json(kC), json(kV), json(kAltV)));
  EXPECT_TRUE(logged.contains("[HotkeyHelper] Failed to unregister hotkeys on init|refused"))
      << logged.join("\n").toStdString();
  EXPECT_TRUE(logged.contains("[HotkeyHelper] Failed to register hotkey: " + json(kV) + "|refused"))
      << logged.join("\n").toStdString();
  EXPECT_TRUE(facility.holds(chordForHotkey(kC))) << "the others are registered all the same";
  EXPECT_TRUE(facility.holds(chordForHotkey(kAltV)));

  facility.refuseUnregister.append(chordForHotkey(kC));
  run(helper.registerGlobalHotkeys(json(kX), json(kV), json(kAltV)));
  EXPECT_TRUE(logged.contains("[HotkeyHelper] Failed to unregister hotkey: " + json(kC) + "|refused"));
  EXPECT_FALSE(facility.press(chordForHotkey(kC))) << "no handler is left behind on the old key";
  EXPECT_EQ(toggles, 0);
}

}  // namespace
}  // namespace quorvane
