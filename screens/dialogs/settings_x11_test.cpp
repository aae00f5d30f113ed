// The settings dialogs on a real X server: the hot-key recorder holds the
// keyboard, so a combination typed through XTest reaches it and not the
// global hot key registered for it; choosing Arabic in the language dialog
// lays the panel out from right to left.

#include "i18n/language_settings.h"
#include "platform/clock.h"
#include "platform/global_hotkeys.h"
#include "platform/testing/run_program.h"
#include "platform/testing/spin_until.h"
#include "platform/x11_key_names.h"
#include "screens/common/layout_direction.h"
#include "screens/common/overlay_host.h"
#include "screens/common/page_frames.h"
#include "screens/common/text_button.h"
#include "screens/dialogs/hotkey_recorder_box.h"
#include "screens/dialogs/settings_dialogs.h"
#include "screens/settings/setter_controls.h"
#include "screens/settings/setting_rows.h"
#include "screens/settings/settings_page.h"
#include "settings/settings_setters.h"

#include <QApplication>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using M = HotKeyModifier;

void xdotool(const QStringList& arguments) { runProgram("xdotool", arguments); }

// Answers both questions with false at once, without opening anything, so a setter that asks one
// is refused instead of waiting for a user who isn't there.
class NoDialogs : public SettingsDialogs {
 public:
  bool screenShown() const override { return true; }
  QCoro::Task<bool> confirmEncryptionChange(bool) override { co_return false; }
  QCoro::Task<bool> promptNotificationsPermission() override { co_return false; }
  void showNotice(const QString&) override {}
};

// Each test gets real settings over a preferences file in its own temporary directory, with the
// setters and controls stacked on them, and a shown, active panel to hold the overlays. A fatal
// failure in SetUp skips the test body, but TearDown still runs.
class SettingsX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs the private X display";
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(dir_.path() + "/preferences.json");
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    store_ = std::move(*opened);
    settings_ = std::make_unique<SettingsNotifier>(*store_, QStringLiteral("en"));
    SettingsEffects effects;
    // An empty tag means that no language is stored, so the device's language applies.
    effects.applyLocale = [](std::optional<QString> tag) -> QCoro::Task<void> {
      if (tag)
        co_await languageSettings().setAppLocaleFromTag(*tag);
      else
        co_await languageSettings().useDeviceLanguage();
    };
    setters_ = std::make_unique<SettingsSetters>(*settings_, dialogs_, std::move(effects), systemClock());
    controls_ = std::make_unique<SetterControls>(*setters_);
    panel_.setWindowTitle(QStringLiteral("Quorvane"));
    panel_.resize(420, 760);
    panel_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel_));
    panel_.activateWindow();
    // Keys typed by xdotool go to the window with the focus, so no test may start typing before
    // the panel is the active window.
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == &panel_; }, 10000));
  }
  // The language settings are reached through a free function and outlive the fixture, so the
  // Arabic chosen in one test would carry over into the next without this.
  void TearDown() override { QCoro::waitFor(languageSettings().setLanguage(AppLocale::en)); }

  // Matches on the visible label, so `text` must be in the language currently shown. Hidden
  // buttons are passed over, and null means that no button matched.
  QAbstractButton* dialogButton(const QString& text) {
    for (auto* b : OverlayHost::of(&panel_)->findChildren<TextButton*>()) {
      if (b->isVisible() && b->text() == text) return b;
    }
    return nullptr;
  }

  // The order of these members matters: each object is built on those above it and destroyed
  // before them. The panel comes last, so the overlays and pages inside it go while the settings
  // and controls they point to still exist.
  QTemporaryDir dir_{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/settings-x11-XXXXXX"};
  std::unique_ptr<PreferencesStore> store_;
  std::unique_ptr<SettingsNotifier> settings_;
  NoDialogs dialogs_;
  std::unique_ptr<SettingsSetters> setters_;
  std::unique_ptr<SetterControls> controls_;
  QWidget panel_;
};

TEST_F(SettingsX11Test, TheRecorderHoldsTheKeyboardSoTheGlobalHotKeyStaysQuiet) {
  std::unique_ptr<GlobalHotkeys> hotkeys = makeSystemGlobalHotkeys();
  int shown = 0;
  // The same combination that xdotool types below as super+shift+c: 0x70006 is the C key, and Meta
  // is what xdotool calls super.
  const HotkeyChord showWindow{0x70006, kHotkeyMeta | kHotkeyShift};
  ASSERT_EQ(hotkeys->registerHotkey(showWindow, [&] { ++shown; }), std::nullopt);
  xdotool({"key", "super+shift+c"});
  // Without this first hit, a count that stays put later would prove nothing, since the hot key
  // might never have worked at all.
  ASSERT_TRUE(spinUntil([&] { return shown == 1; }, 10000)) << "the global hot key works before the recorder";

  const std::array<HotKey, 3> current{defaultShowHotkeyMain(), defaultPastePreviousHotkey(),
                                      defaultPasteSequentialHotkey()};
  // The task runs up to its first wait as soon as it is called, so the recorder box can be looked
  // up right after it.
  auto task = askHotkey(&panel_, QStringLiteral("Paste sequentially"), HotkeyAction::PasteSequential, current);
  auto* box = OverlayHost::of(&panel_)->findChild<HotkeyRecorderBox*>();
  ASSERT_TRUE(box);
  // The box gets hold of the keyboard some time after it opens; a combination typed earlier could
  // still fire the global hot key.
  ASSERT_TRUE(spinUntil([&] { return box->holdsKeyboard(); }, 10000));

  // The show-window combination reaches the recorder (which warns that it is
  // taken); the global hot key does not fire for it.
  xdotool({"key", "super+shift+c"});
  // Waiting for the box to show the combination proves that the key press has arrived, so the
  // count checked after it is not merely read too early.
  ASSERT_TRUE(spinUntil([&] { return box->shownHotKey() == HotKey{0x70006, {M::Meta, M::Shift}}; }, 10000));
  // The recorder is open for PasteSequential, while `current` has this combination under ShowMain,
  // so that is the action reported.
  EXPECT_EQ(box->collision(), HotkeyAction::ShowMain);
  EXPECT_EQ(shown, 1);

  xdotool({"key", "super+shift+k"});
  ASSERT_TRUE(spinUntil([&] { return box->shownHotKey() == HotKey{0x7000E, {M::Meta, M::Shift}}; }, 10000));
  EXPECT_EQ(box->usableHotKey(), (HotKey{0x7000E, {M::Meta, M::Shift}}));
  EXPECT_EQ(shown, 1);
  QAbstractButton* ok = dialogButton(currentAppTexts()->common().ok());
  ASSERT_TRUE(ok && ok->isEnabled());
  ok->click();
  // Runs the event loop until the dialog's task ends, then compares the value it hands back.
  EXPECT_EQ(QCoro::waitFor(task), (HotKey{0x7000E, {M::Meta, M::Shift}}));

  // Closed, the recorder lets the keyboard go: the hot key works again.
  xdotool({"key", "super+shift+c"});
  ASSERT_TRUE(spinUntil([&] { return shown == 2; }, 10000));
  hotkeys->unregisterAll();
}

// Closes the recorder in two ways, by Escape and by hiding its window. After each, the count must
// go up by one, from 0 to 1 and then to 2, which happens only if the keyboard was released.
TEST_F(SettingsX11Test, TheGrabEndsHoweverTheRecorderCloses) {
  std::unique_ptr<GlobalHotkeys> hotkeys = makeSystemGlobalHotkeys();
  int shown = 0;
  ASSERT_EQ(hotkeys->registerHotkey({0x70006, kHotkeyMeta | kHotkeyShift}, [&] { ++shown; }), std::nullopt);
  const std::array<HotKey, 3> current{defaultShowHotkeyMain(), defaultPastePreviousHotkey(),
                                      defaultPasteSequentialHotkey()};
  {
    auto task = askHotkey(&panel_, {}, HotkeyAction::ShowMain, current);
    auto* box = OverlayHost::of(&panel_)->findChild<HotkeyRecorderBox*>();
    ASSERT_TRUE(spinUntil([&] { return box->holdsKeyboard(); }, 10000));
    xdotool({"key", "Escape"});
    EXPECT_EQ(QCoro::waitFor(task), std::nullopt) << "a bare Escape backs out";
  }
  xdotool({"key", "super+shift+c"});
  ASSERT_TRUE(spinUntil([&] { return shown == 1; }, 10000));
  {
    auto task = askHotkey(&panel_, {}, HotkeyAction::ShowMain, current);
    auto* box = OverlayHost::of(&panel_)->findChild<HotkeyRecorderBox*>();
    ASSERT_TRUE(spinUntil([&] { return box->holdsKeyboard(); }, 10000));
    panel_.hide();  // the panel slides away
    EXPECT_EQ(QCoro::waitFor(task), std::nullopt);
  }
  // The panel is still hidden here; the global hot key needs no window of its own in view.
  xdotool({"key", "super+shift+c"});
  ASSERT_TRUE(spinUntil([&] { return shown == 2; }, 10000));
  hotkeys->unregisterAll();
}

TEST_F(SettingsX11Test, KeyCapsNameTheKeysAsTheLayoutInUseDoes) {
  // The key right of Tab: Q on a US keyboard, A on a French one, Й on a
  // Russian one.
  const qint64 q = 0x70014;
  // The layout belongs to the whole X display, not to this process, so the test puts the US one
  // back at the end. Each label is read straight after the switch, with no wait in between.
  runProgram("setxkbmap", {"us"});
  EXPECT_EQ(keyLabelOfUsage(q), QStringLiteral("Q"));
  runProgram("setxkbmap", {"fr"});
  EXPECT_EQ(keyLabelOfUsage(q), QStringLiteral("A"));
  runProgram("setxkbmap", {"ru"});
  EXPECT_EQ(keyLabelOfUsage(q), QStringLiteral("Й"));
  // The Russian layout is still in use for this check and the next, so these names do not come
  // from its letters.
  EXPECT_EQ(keyLabelOfUsage(0x70028), QStringLiteral("Enter")) << "a key that types no character keeps its name";
  EXPECT_EQ(keyLabelOfUsage(0x7003E), QStringLiteral("F5"));
  runProgram("setxkbmap", {"us"});
  EXPECT_EQ(keyLabelOfUsage(q), QStringLiteral("Q"));
}

TEST_F(SettingsX11Test, ChoosingArabicMirrorsThePanel) {
  // Ties the layout direction to the language, so it has to come before the choice of Arabic.
  followLanguageDirection();
  SettingsPageServices services;
  services.settings = settings_.get();
  services.controls = controls_.get();
  // The panel owns the page and deletes it along with itself.
  auto* page = new SettingsPage(services, &panel_);
  page->resize(panel_.size());
  page->show();
  ASSERT_EQ(panel_.layoutDirection(), Qt::LeftToRight);
  SettingRow* language = page->row(QStringLiteral("language"));
  language->activate();
  QRadioButton* arabic = nullptr;
  for (auto* radio : OverlayHost::of(&panel_)->findChildren<QRadioButton*>()) {
    // Languages are listed by their own names, so this text is found while the interface is still
    // English.
    if (radio->text() == QStringLiteral("العربية")) arabic = radio;
  }
  ASSERT_TRUE(arabic);
  QTest::mouseClick(arabic, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return panel_.layoutDirection() == Qt::RightToLeft; }, 10000));
  // The stored value is the language tag, not the name shown in the list.
  EXPECT_EQ(store_->getString(QStringLiteral("locale")), QStringLiteral("ar"));
  EXPECT_EQ(languageSettings().currentLanguage(), AppLocale::ar);
  ASSERT_TRUE(spinUntil([&] { return OverlayHost::of(&panel_)->dialogCount() == 0; }, 10000)) << "the dialog closed";
  // The page reads its texts again and lies mirrored: each row's icon at
  // its right edge, the label to the left of it.
  language = page->row(QStringLiteral("language"));
  ASSERT_TRUE(spinUntil([&] { return language && language->label() == currentAppTexts()->settings().language(); }));
  EXPECT_EQ(language->subtitle(), QStringLiteral("العربية"));
  // Lets pending layout work finish, as the check below measures positions.
  QApplication::processEvents();
  const auto* icon = language->findChild<GlyphView*>();
  ASSERT_TRUE(icon);
  // The icon's left edge must lie past the middle: on a page 420 wide, x has to exceed 210.
  EXPECT_GT(icon->mapTo(page, QPoint()).x(), page->width() / 2);
}

}  // namespace
}  // namespace quorvane
