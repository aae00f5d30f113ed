// Global hot keys on a real X server: key presses typed through XTest
// (xdotool) reach the handler once per press whatever locks are on, and a
// combination another client holds is refused without disturbing the rest.

#include "platform/global_hotkeys.h"
#include "platform/testing/run_program.h"
#include "platform/testing/spin_until.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>

namespace quorvane {
namespace {

const HotkeyChord kSuperShiftC{0x70006, kHotkeyMeta | kHotkeyShift};
const HotkeyChord kSuperShiftX{0x7001b, kHotkeyMeta | kHotkeyShift};
const HotkeyChord kControlAltK{0x7000e, kHotkeyControl | kHotkeyAlt};

void xdotool(const QStringList& arguments) { runProgram("xdotool", arguments); }

// Another client of the same X server.
class OtherClient {
 public:
  OtherClient() : display_(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (display_) XCloseDisplay(display_);
  }
  Display* get() const { return display_; }
  bool grab(const char* keysym, unsigned int modifiers) {
    XSync(display_, False);
    static bool failed;
    failed = false;
    auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) {
      failed = true;
      return 0;
    });
    XGrabKey(display_, XKeysymToKeycode(display_, XStringToKeysym(keysym)), modifiers, DefaultRootWindow(display_),
             False, GrabModeAsync, GrabModeAsync);
    XSync(display_, False);
    XSetErrorHandler(previous);
    return !failed;
  }
  void ungrab(const char* keysym, unsigned int modifiers) {
    XUngrabKey(display_, XKeysymToKeycode(display_, XStringToKeysym(keysym)), modifiers, DefaultRootWindow(display_));
    XSync(display_, False);
  }
  bool numLockOn() {
    unsigned int state = 0;
    XkbGetIndicatorState(display_, XkbUseCoreKbd, &state);
    return (state & 2u) != 0;  // the second indicator is Num Lock
  }

 private:
  Display* display_;
};

class X11HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs the private X display";
    hotkeys = makeSystemGlobalHotkeys();
  }
  void TearDown() override { hotkeys.reset(); }

  std::unique_ptr<GlobalHotkeys> hotkeys;
  int presses = 0;
  int markers = 0;
};

TEST_F(X11HotkeysTest, APressReachesTheHandlerOnceAlsoWithNumLockOn) {
  ASSERT_EQ(hotkeys->registerHotkey(kSuperShiftC, [this] { ++presses; }), std::nullopt);
  xdotool({"key", "super+shift+c"});
  ASSERT_TRUE(spinUntil([&] { return presses == 1; }));

  OtherClient x;
  xdotool({"key", "Num_Lock"});
  ASSERT_TRUE(spinUntil([&] { return x.numLockOn(); }));
  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil([&] { return presses == 2; })) << "Num Lock on";
  xdotool({"key", "Num_Lock"});
  ASSERT_TRUE(spinUntil([&] { return !x.numLockOn(); }));

  // Without the modifiers the key is the user's, not ours.
  ASSERT_EQ(hotkeys->registerHotkey(kSuperShiftX, [this] { ++markers; }), std::nullopt);
  xdotool({"key", "c"});
  xdotool({"key", "shift+c"});
  xdotool({"key", "super+shift+x"});
  ASSERT_TRUE(spinUntil([&] { return markers == 1; }));
  EXPECT_EQ(presses, 2);
}

TEST_F(X11HotkeysTest, AHeldKeyFiresOncePerPress) {
  ASSERT_EQ(hotkeys->registerHotkey(kSuperShiftC, [this] { ++presses; }), std::nullopt);
  ASSERT_EQ(hotkeys->registerHotkey(kSuperShiftX, [this] { ++markers; }), std::nullopt);
  // Pressing C again while it is down is what the server's key repeat does.
  xdotool({"keydown", "super+shift+c"});
  xdotool({"keydown", "c"});
  xdotool({"keydown", "c"});
  xdotool({"keyup", "c"});
  xdotool({"keyup", "super+shift"});
  // Events arrive in order: once the marker's press is handled, so is the hold.
  xdotool({"key", "super+shift+x"});
  ASSERT_TRUE(spinUntil([&] { return markers == 1; }));
  EXPECT_EQ(presses, 1);

  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil([&] { return presses == 2; })) << "a new press after the release counts";
}

TEST_F(X11HotkeysTest, ACombinationAnotherClientHoldsIsRefusedAndTheOthersStillWork) {
  OtherClient other;
  ASSERT_TRUE(other.grab("k", ControlMask | Mod1Mask));
  const std::optional<QString> refused = hotkeys->registerHotkey(kControlAltK, [this] { ++markers; });
  ASSERT_TRUE(refused.has_value());
  EXPECT_TRUE(refused->contains("BadAccess")) << refused->toStdString();

  ASSERT_EQ(hotkeys->registerHotkey(kSuperShiftC, [this] { ++presses; }), std::nullopt);
  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil([&] { return presses == 1; }));
  EXPECT_EQ(markers, 0);
}

TEST_F(X11HotkeysTest, ARefusedRegistrationHoldsNoneOfItsLockVariants) {
  // The other client holds only the Num Lock variant: ours gets the plain one
  // first, then is refused, and must give the plain one back.
  OtherClient other;
  ASSERT_TRUE(other.grab("k", ControlMask | Mod1Mask | Mod2Mask));
  ASSERT_TRUE(hotkeys->registerHotkey(kControlAltK, [] {}).has_value());
  OtherClient third;
  EXPECT_TRUE(third.grab("k", ControlMask | Mod1Mask)) << "the plain variant was released";
  third.ungrab("k", ControlMask | Mod1Mask);
}

TEST_F(X11HotkeysTest, UnregisteringDetachesTheHandlerAndFreesTheKey) {
  ASSERT_EQ(hotkeys->registerHotkey(kSuperShiftC, [this] { ++presses; }), std::nullopt);
  ASSERT_EQ(hotkeys->registerHotkey(kSuperShiftX, [this] { ++markers; }), std::nullopt);
  EXPECT_EQ(hotkeys->unregisterHotkey(kSuperShiftC), std::nullopt);
  OtherClient other;
  EXPECT_TRUE(other.grab("c", ShiftMask | Mod4Mask)) << "the key is free for others again";
  other.ungrab("c", ShiftMask | Mod4Mask);
  xdotool({"key", "super+shift+c"});
  xdotool({"key", "super+shift+x"});
  ASSERT_TRUE(spinUntil([&] { return markers == 1; }));
  EXPECT_EQ(presses, 0);
}

TEST_F(X11HotkeysTest, AChangedKeyboardMapIsGrabbedAgain) {
  ASSERT_EQ(hotkeys->registerHotkey(kSuperShiftC, [this] { ++presses; }), std::nullopt);
  OtherClient x;
  const KeyCode numLock = XKeysymToKeycode(x.get(), XK_Num_Lock);
  const auto moveNumLock = [&](int from, int to) {
    XModifierKeymap* map = XGetModifierMapping(x.get());
    map = XDeleteModifiermapEntry(map, numLock, from);
    map = XInsertModifiermapEntry(map, numLock, to);
    const int status = XSetModifierMapping(x.get(), map);
    XFreeModifiermap(map);
    XSync(x.get(), False);
    return status == MappingSuccess;
  };
  // Num Lock becomes Mod3: the grabs made for Mod2 no longer cover it.
  ASSERT_TRUE(moveNumLock(Mod2MapIndex, Mod3MapIndex));
  const auto heldByUs = [&] {
    OtherClient probe;
    if (!probe.grab("c", ShiftMask | Mod4Mask | Mod3Mask)) return true;
    probe.ungrab("c", ShiftMask | Mod4Mask | Mod3Mask);
    return false;
  };
  EXPECT_TRUE(spinUntil(heldByUs)) << "the Mod3 variant is grabbed after the change";

  xdotool({"key", "Num_Lock"});
  ASSERT_TRUE(spinUntil([&] { return x.numLockOn(); }));
  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil([&] { return presses == 1; })) << "Num Lock on as Mod3";
  xdotool({"key", "Num_Lock"});
  ASSERT_TRUE(spinUntil([&] { return !x.numLockOn(); }));
  ASSERT_TRUE(moveNumLock(Mod3MapIndex, Mod2MapIndex));
}

TEST_F(X11HotkeysTest, AKeyThatIsNotOnTheKeyboardIsRefused) {
  EXPECT_TRUE(hotkeys->registerHotkey({0x7ffff, kHotkeyMeta}, [] {}).has_value());
  EXPECT_TRUE(hotkeys->registerHotkey({0x70006, kHotkeyFn}, [] {}).has_value());
}

}  // namespace
}  // namespace quorvane
