/*
 * Draws the settings page, its dialogs, the about page and the licences page, and saves a picture
 * of each. Every group or dialog gets its own SettingsPanel, a window over a real settings
 * notifier and fake controls, with a manual clock that settle moves forward. Dialogs are
 * coroutines that wait for an answer, so they are started without being awaited, photographed,
 * then closed. Language and colours are not set here: the caller must have chosen them beforehand.
 */
#include "screens/tools/settings_screenshots.h"

#include "i18n/language_settings.h"
#include "platform/preferences_store.h"
#include "platform/testing/manual_clock.h"
#include "screens/about/about_page.h"
#include "screens/common/overlay_host.h"
#include "screens/dialogs/hotkey_recorder_box.h"
#include "screens/dialogs/question_dialogs.h"
#include "screens/dialogs/settings_dialogs.h"
#include "screens/settings/settings_page.h"
#include "screens/testing/fake_settings_controls.h"
#include "settings/settings_notifier.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace quorvane {
namespace {

// The settings of a user who changed a few things.
SettingsState fixtureSettings() {
  SettingsState s;
  s.themeMode = ThemeMode::System;
  // Written as ARGB, with FF for full opacity.
  s.primaryColor = 0xFF3F7F5F;
  // The history limit dialog below is given the same number as text; change them together.
  s.historyDepth = 500;
  s.showNotifications = true;
  s.notificationSound = true;
  s.ignoreImages = true;
  s.windowOnRight = true;
  s.autostart = true;
  return s;
}

struct SettingsPanel {
  // The controls write to the notifier and the notifier uses the preferences, so they are built in
  // that order. The fixture state is in place before any page is created.
  SettingsPanel(const QString& folder, QSize size) {
    preferences = PreferencesStore::open(folder + "/preferences.json").value();
    settings = std::make_unique<SettingsNotifier>(*preferences, QStringLiteral("en"));
    settings->replaceState(fixtureSettings());
    controls = std::make_unique<FakeSettingsControls>(*settings);
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Quorvane"));
    window->resize(size);
    layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
  }
  SettingsPageServices services() {
    SettingsPageServices s;
    s.settings = settings.get();
    s.controls = controls.get();
    s.accentColor = QColor(0x35, 0x84, 0xE4);
    s.version = QStringLiteral("1.0.0");
    s.clock = &clock;
    // Takes ownership of a page that is pushed, deleting the one before it. The page is kept but
    // not placed in the window, so it does not show in the picture. The callback captures this
    // panel, which therefore has to outlive the page.
    s.push = [this](QWidget* page) { pushed.reset(page); };
    return s;
  }
  // Adding the page to the layout makes the window its parent, so pages can be created with a
  // plain new and are deleted with the panel.
  void show(QWidget* page) {
    layout->addWidget(page);
    window->show();
    settle();
  }
  void settle() {
    // Thirty rounds of 20 ms give 600 ms of manual time and at least 30 ms of real time.
    for (int i = 0; i < 30; ++i) {
      QCoreApplication::processEvents();
      clock.advance(20);
      QThread::msleep(1);
    }
    QCoreApplication::processEvents();
  }

  // The order of the members matters: they are destroyed from the bottom up, so the pages go while
  // the clock, controls and settings they point to still exist.
  std::unique_ptr<PreferencesStore> preferences;
  std::unique_ptr<SettingsNotifier> settings;
  std::unique_ptr<FakeSettingsControls> controls;
  ManualClock clock;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<QWidget> pushed;
  QVBoxLayout* layout = nullptr;
};

}  // namespace

// Lists by hand the names that renderSettingsScreens saves, in the same order and without the
// suffix. A screen added there needs its name here too.
QStringList settingsScreenNames() {
  QStringList names;
  for (int part = 1; part <= kSettingsScrollParts; ++part) names.append(QStringLiteral("settings-%1").arg(part));
  names << QStringLiteral("dialog-language") << QStringLiteral("dialog-history-limit")
        << QStringLiteral("dialog-hotkey") << QStringLiteral("dialog-hotkey-refused")
        << QStringLiteral("dialog-hotkey-taken") << QStringLiteral("dialog-color") << QStringLiteral("dialog-confirm")
        << QStringLiteral("dialog-clear") << QStringLiteral("dialog-accessibility")
        << QStringLiteral("dialog-notifications") << QStringLiteral("about-1") << QStringLiteral("about-2")
        << QStringLiteral("licences");
  return names;
}

// Appends to `written` after each successful save and returns false at the first failure, so the
// list then holds just the pictures made before it.
bool renderSettingsScreens(const QString& out, const QString& suffix, QSize panelSize, QStringList* written) {
  const auto save = [&](SettingsPanel& panel, const QString& name) {
    // Settling here means that callers can scroll or open something and save straight away.
    panel.settle();
    const QString path = QStringLiteral("%1/%2-%3.png").arg(out, name, suffix);
    if (!panel.window->grab().save(path, "PNG")) {
      std::fprintf(stderr, "qv_screenshots: cannot write %s\n", qPrintable(path));
      return false;
    }
    written->append(path);
    return true;
  };

  // The settings page, scrolled through from top to bottom.
  {
    QTemporaryDir state;
    SettingsPanel panel(state.path(), panelSize);
    auto* page = new SettingsPage(panel.services());
    panel.show(page);
    // Taken after the page is shown, because the scroll range depends on the laid-out size.
    QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
    for (int part = 0; part < kSettingsScrollParts; ++part) {
      // Spreads the stops evenly from top to end, multiplying before the integer division: with
      // four parts and a maximum of 1000 they are 0, 333, 666 and 1000. There must be at least two
      // parts, or the divisor is zero.
      bar->setValue(bar->maximum() * part / (kSettingsScrollParts - 1));
      if (!save(panel, QStringLiteral("settings-%1").arg(part + 1))) return false;
    }
  }

  // The hot-key dialog over the default keys, with `press` (an X11 key code
  // and modifier state) recorded in it when given.
  struct KeyPress {
    int keycode;
    // Modifier bits combined: 0x41 below is Shift (0x01) with Super (0x40), and 0 means that no
    // modifier is held.
    unsigned state;
  };
  const auto openHotkeyDialog = [](SettingsPanel& p, QWidget* page, const QString& title, HotkeyAction action,
                                   std::optional<KeyPress> press) {
    const auto current =
        std::array<HotKey, 3>{defaultShowHotkeyMain(), defaultPastePreviousHotkey(), defaultPasteSequentialHotkey()};
    // Starts the question and returns at once with the dialog open. Waiting for the answer here
    // would never end, as nobody is there to give one.
    QCoro::connect(askHotkey(page, title, action, current), page, [](auto) {});
    if (!press) return;
    // The dialog needs a few rounds of events before its recorder box can be found and given the
    // key press.
    p.settle();
    if (auto* box = OverlayHost::of(page)->findChild<HotkeyRecorderBox*>())
      box->recordPress(press->keycode, press->state);
  };

  // Every dialog over the settings page.
  struct DialogShot {
    const char* name;
    std::function<void(SettingsPanel&, QWidget* page)> open;
  };
  // Read on each call, so the titles follow the language in force now; the lambdas below keep
  // their own copy.
  const auto texts = currentAppTexts();
  const DialogShot dialogs[] = {
      {"dialog-language",
       [](SettingsPanel& p, QWidget* page) {
         // The dialog is handed German as its locale whatever language the picture is drawn in.
         QCoro::connect(showLanguageDialog(page, *p.controls, AppLocale::de), page, [] {});
       }},
      {"dialog-history-limit",
       [texts](SettingsPanel&, QWidget* page) {
         QCoro::connect(askHistoryLimit(page, texts->settings().maxHistoryItems(), QStringLiteral("500"),
                                        QStringLiteral("10-10000")),
                        page, [](auto) {});
       }},
      {"dialog-hotkey",
       [texts, openHotkeyDialog](SettingsPanel& p, QWidget* page) {
         openHotkeyDialog(p, page, texts->hotkeys().showMain(), HotkeyAction::ShowMain, std::nullopt);
       }},
      {"dialog-hotkey-refused",
       [texts, openHotkeyDialog](SettingsPanel& p, QWidget* page) {
         // A key pressed without any modifier, to show how the recorder turns it down.
         openHotkeyDialog(p, page, texts->hotkeys().pastePrevious(), HotkeyAction::PastePrevious, KeyPress{45, 0});
       }},
      {"dialog-hotkey-taken",
       [texts, openHotkeyDialog](SettingsPanel& p, QWidget* page) {
         // Super+Shift+C, which shows the window.
         openHotkeyDialog(p, page, texts->hotkeys().pastePrevious(), HotkeyAction::PastePrevious, KeyPress{54, 0x41});
       }},
      {"dialog-color",
       [](SettingsPanel& p, QWidget* page) {
         // The accent is the same colour that services() gives the page, so dialog and page agree.
         QCoro::connect(showPrimaryColorDialog(page, *p.controls, *p.settings, QColor(0x35, 0x84, 0xE4), p.clock), page,
                        [](bool) {});
       }},
      {"dialog-confirm",
       [texts](SettingsPanel&, QWidget* page) {
         QCoro::connect(askConfirmation(page, texts->settings().clearAndDisableEncryption()), page, [](bool) {});
       }},
      {"dialog-clear",
       [](SettingsPanel&, QWidget* page) { QCoro::connect(askClearHistoryChoice(page), page, [](auto) {}); }},
      {"dialog-accessibility",
       [](SettingsPanel&, QWidget* page) { QCoro::connect(askAccessibilityPermission(page), page, [](bool) {}); }},
      {"dialog-notifications",
       [](SettingsPanel&, QWidget* page) { QCoro::connect(askNotificationsPermission(page), page, [](bool) {}); }},
  };
  for (const DialogShot& shot : dialogs) {
    // A fresh folder and panel for each dialog, so that nothing one of them changes appears in the
    // next.
    QTemporaryDir state;
    SettingsPanel panel(state.path(), panelSize);
    auto* page = new SettingsPage(panel.services());
    panel.show(page);
    shot.open(panel, page);
    if (!save(panel, QString::fromLatin1(shot.name))) return false;
    // Closed as a user would, so nothing waits on a dialog past its panel.
    while (closeDialog(page, {})) panel.settle();
  }

  // The about page, from its top and from its end, and the licences page.
  {
    QTemporaryDir state;
    SettingsPanel panel(state.path(), panelSize);
    auto* about = new AboutPage(panel.services());
    panel.show(about);
    if (!save(panel, QStringLiteral("about-1"))) return false;
    QScrollBar* bar = about->findChild<QScrollArea*>()->verticalScrollBar();
    // When the page fits without scrolling the maximum is 0, and both about pictures show the same
    // view.
    bar->setValue(bar->maximum());
    if (!save(panel, QStringLiteral("about-2"))) return false;
  }
  {
    QTemporaryDir state;
    SettingsPanel panel(state.path(), panelSize);
    // This page takes nothing from the panel except its window.
    panel.show(new LicencesPage({}));
    if (!save(panel, QStringLiteral("licences"))) return false;
  }
  return true;
}

}  // namespace quorvane
