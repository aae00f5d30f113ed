#include "runner/terminal_windows.h"
#include "runner/paste_synthesis.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(TerminalWindows, KnownTerminalsByEitherNameWhateverTheCase) {
  EXPECT_TRUE(isTerminalWindow({"gnome-terminal-server", "Gnome-terminal"}));
  EXPECT_TRUE(isTerminalWindow({"Alacritty", "Alacritty"}));
  EXPECT_TRUE(isTerminalWindow({"kitty"}));
  EXPECT_TRUE(isTerminalWindow({"foot"}));
  EXPECT_TRUE(isTerminalWindow({"xfce4-terminal", "Xfce4-terminal"}));
  EXPECT_FALSE(isTerminalWindow({"Navigator", "firefox"}));
  EXPECT_FALSE(isTerminalWindow({"gedit"}));
  EXPECT_FALSE(isTerminalWindow({}));
}

TEST(TerminalWindows, TheShiftGoesAroundTheVWithinControl) {
  const KeyFlags both = kControlFlag | kShiftFlag;
  EXPECT_EQ(pasteEvents(false, true), (QList<PasteKeyEvent>{{PasteKey::Control, true, kControlFlag},
                                                            {PasteKey::Shift, true, both},
                                                            {PasteKey::V, true, both},
                                                            {PasteKey::V, false, both},
                                                            {PasteKey::Shift, false, kControlFlag},
                                                            {PasteKey::Control, false, 0}}));
  EXPECT_EQ(pasteEvents(true, true), (QList<PasteKeyEvent>{{PasteKey::Shift, true, both},
                                                           {PasteKey::V, true, both},
                                                           {PasteKey::V, false, both},
                                                           {PasteKey::Shift, false, kControlFlag}}));
}

}  // namespace
}  // namespace quorvane
