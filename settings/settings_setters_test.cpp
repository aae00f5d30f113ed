/*
 * Runs the setters against a real preferences file in a temporary directory, while the dialogs,
 * the effects and the clock are doubles the tests control. The effects append one text line per
 * call to `calls`, so one list comparison checks which effects ran, with what arguments and in
 * what order. The fixture's fields set how the doubles answer: a refused permission, a runner that
 * throws, a store that ends in memory. The setters are coroutines, and `run` blocks until one is
 * finished. The tests then compare the notifier's state, the preferences and the recorded calls.
 */
#include "settings/settings_setters.h"

#include "platform/logging.h"
#include "platform/testing/manual_clock.h"
#include "platform/testing/qt_test_printers.h"
#include "settings/settings_preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <functional>

namespace quorvane {
namespace {

// While alive, no file may grow: every preferences write fails.
class WritesFail {
 public:
  // The signal has to be ignored before the limit drops: by default SIGXFSZ ends the process, and
  // only when it is ignored does the write return an error that the store can report. The limit
  // holds for the whole process, so other files cannot grow either while this object lives.
  WritesFail() {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit none = saved_;
    // Only the soft limit goes to 0. The hard limit keeps its value, because a process without
    // privileges may raise the soft limit again only as far as the hard one, and the destructor
    // relies on that.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~WritesFail() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

// Answers each question from a public field and counts how often it was asked, so a test can set
// the user's choice beforehand and afterwards check that there was no extra dialog.
class DialogsDouble : public SettingsDialogs {
 public:
  bool shown = true;
  bool confirm = true;
  bool openSettings = true;
  int confirmations = 0;
  int prompts = 0;
  bool promptFails = false;
  QStringList notices;
  // Runs inside the prompt, before it answers. A test uses it to make a second request while the
  // first is still waiting for its prompt.
  std::function<void()> whilePrompting;

  bool screenShown() const override { return shown; }
  QCoro::Task<bool> confirmEncryptionChange(bool) override {
    ++confirmations;
    co_return confirm;
  }
  QCoro::Task<bool> promptNotificationsPermission() override {
    ++prompts;
    // The count is raised before this, so a failed prompt is counted too. In a coroutine the
    // exception is kept in the task and comes out where the setter awaits it, not at the call
    // itself.
    if (promptFails) throw std::runtime_error("no window to show it in");
    if (whilePrompting) whilePrompting();
    co_return openSettings;
  }
  void showNotice(const QString& message) override { notices << message; }
};

class SettingsSettersTest : public ::testing::Test {
 protected:
  // Also called directly by the table test, once per case, so it must replace every object it
  // makes and not count on a new fixture. The order follows the references: the notifier needs the
  // store, and the setters need the notifier.
  void SetUp() override {
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(dir.path() + "/preferences.json");
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    preferences = std::move(*opened);
    notifier = std::make_unique<SettingsNotifier>(*preferences, "en");
    setters = std::make_unique<SettingsSetters>(*notifier, dialogs, effects(), clock);
    // Log records become "[logger] message|error", the form the tests search for. The listener
    // captures the fixture, so TearDown has to remove it before the fixture goes away.
    setRootListener([this](const LogRecord& r) { logged << "[" + r.loggerName + "] " + r.message + "|" + r.error; });
  }
  void TearDown() override { setRootListener({}); }

  // Builds the recording effects. Each closure captures the fixture and reads its answer fields at
  // the time of the call, so a test may change an answer after the setters are built.
  SettingsEffects effects() {
    SettingsEffects e;
    e.registerHotkeys = [this](SettingsState s) -> QCoro::Task<void> {
      // Records only the show-window key out of the whole state. A change to one of the other two
      // hot keys is therefore recorded with the show-window key's unchanged text.
      calls << "registerHotkeys " + s.showHotkeyMain;
      co_return;
    };
    e.applyLocale = [this](std::optional<QString> tag) -> QCoro::Task<void> {
      calls << "applyLocale " + tag.value_or("none");
      co_return;
    };
    e.rebuildTray = [this] { calls << "rebuildTray"; };
    e.applyWindowBrightness = [this] { calls << "applyWindowBrightness"; };
    e.requestNotificationPermission = [this](bool sound) -> QCoro::Task<bool> {
      // The bool is printed as a digit, so sound off reads "sound=0". The same holds for the login
      // and store calls below.
      calls << QString("requestNotificationPermission sound=%1").arg(sound);
      co_return notificationsPermitted;
    };
    e.openNotificationSettings = [this] { calls << "openNotificationSettings"; };
    // Answers without leaving a line in `calls`, so the expected lists never mention it.
    e.notificationsInitialised = [] { return true; };
    e.cancelAllNotifications = [this]() -> QCoro::Task<void> {
      calls << "cancelAllNotifications";
      co_return;
    };
    e.applyEdgeTrigger = [this](bool on, bool right) -> QCoro::Task<void> {
      calls << QString("applyEdgeTrigger %1 %2").arg(on ? "on" : "off", right ? "right" : "left");
      co_return;
    };
    e.refitWindow = [this] { calls << "refitWindow"; };
    e.launchAtLoginIsEnabled = [this]() -> QCoro::Task<std::optional<bool>> {
      calls << "launchAtLoginIsEnabled";
      if (launchAtLoginFails) throw std::runtime_error("the runner did not answer");
      co_return launchAtLogin;
    };
    e.setLaunchAtLogin = [this](bool enable) -> QCoro::Task<void> {
      calls << QString("launchAtLoginEnable %1").arg(enable);
      if (enableFails) throw std::runtime_error("cannot write the autostart entry");
      // Reached only when the call did not fail. After a failure the field keeps its old value,
      // and a later launchAtLoginIsEnabled reports the state that really holds.
      launchAtLogin = enable;
      co_return;
    };
    e.clipboardEntrySourceApp = [this] {
      calls << "clipboardEntrySourceApp";
      // A fixed name that has to come back in the recaptureClipboard line, which shows that the
      // setter carried it across the removal and the store switch.
      return std::optional<QString>("Editor");
    };
    e.removeAllEntries = [this]() -> QCoro::Task<Result<void>> {
      calls << "removeAllEntries";
      co_return {};
    };
    e.resetHistoryStore = [this](bool encrypt) -> QCoro::Task<HistoryStoreMode> {
      calls << QString("resetHistoryStore %1").arg(encrypt);
      // Unless a test sets `resetEndsWith`, the store ends in the mode asked for: encrypt gives
      // Encrypted, otherwise Plain.
      co_return resetEndsWith.value_or(encrypt ? HistoryStoreMode::Encrypted : HistoryStoreMode::Plain);
    };
    e.recaptureClipboard = [this](std::optional<QString> app) -> QCoro::Task<void> {
      calls << "recaptureClipboard " + app.value_or("none");
      co_return;
    };
    return e;
  }

  // A file that cannot be opened reads as empty, so two equal results can also mean that there was
  // no file either time.
  QByteArray fileBytes() {
    QFile file(dir.path() + "/preferences.json");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  Result<void> run(QCoro::Task<Result<void>> task) { return QCoro::waitFor(std::move(task)); }
  // Runs a setter whose result the test does not look at.
  void set(QCoro::Task<Result<void>> task) { (void)run(std::move(task)); }

  // Declared first and so destroyed last, after the store whose file lies in it. QV_TEST_ROOT
  // moves the tests to another base directory; the X's are replaced by a unique suffix.
  QTemporaryDir dir{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/setters-XXXXXX"};
  std::unique_ptr<PreferencesStore> preferences;
  std::unique_ptr<SettingsNotifier> notifier;
  DialogsDouble dialogs;
  ManualClock clock;
  // Keeps references to the notifier, the dialogs and the clock, so it is declared after them and
  // destroyed before them.
  std::unique_ptr<SettingsSetters> setters;
  QStringList calls;
  QStringList logged;
  bool notificationsPermitted = true;
  // Stands for the runner's own state. It is apart from the autostart preference, so the two can
  // be made to disagree.
  std::optional<bool> launchAtLogin = false;
  bool launchAtLoginFails = false;
  bool enableFails = false;
  std::optional<HistoryStoreMode> resetEndsWith;
};

// One row of the table below. `set` takes the setters as an argument because they are rebuilt for
// each row, and `effects` is the complete list of calls expected, in order.
struct SetterCase {
  const char* name;
  std::function<QCoro::Task<Result<void>>(SettingsSetters&)> set;
  const char* key;
  QVariant stored;
  std::function<bool(const SettingsState&)> stateChanged;
  QStringList effects;
};

// Each row runs twice on the same setters, first with failing writes and then with working ones.
// The second run thus also shows that a failed write does not block the next attempt.
TEST_F(SettingsSettersTest, EachSetterWritesItsKeyThenChangesTheStateThenRunsItsEffects) {
  const HotKey x{0x7001b, {HotKeyModifier::Control, HotKeyModifier::Alt}};
  const QString xText = hotkeyToJson(x);
  // The depth rows cover the reading of the text: " 350 " gives 350, "3" is raised to 10 and
  // "250000" lowered to 10000. The theme row expects no effect because its brightness step waits
  // on the clock, which does not move here.
  const SetterCase cases[] = {
      {"keep on top",
       [](auto& s) { return s.setKeepOnTop(true); },
       prefkey::kKeepOnTop,
       true,
       [](auto& st) { return st.keepOnTop; },
       {}},
      {"ignore files",
       [](auto& s) { return s.setIgnoreFiles(true); },
       prefkey::kIgnoreFiles,
       true,
       [](auto& st) { return st.ignoreFiles; },
       {}},
      {"ignore images",
       [](auto& s) { return s.setIgnoreImages(true); },
       prefkey::kIgnoreImages,
       true,
       [](auto& st) { return st.ignoreImages; },
       {}},
      {"preserve formatting",
       [](auto& s) { return s.setPreserveFormatting(true); },
       prefkey::kPreserveFormatting,
       true,
       [](auto& st) { return st.preserveFormatting; },
       {}},
      {"notification sound",
       [](auto& s) { return s.setNotificationSound(true); },
       prefkey::kNotificationSound,
       true,
       [](auto& st) { return st.notificationSound; },
       {}},
      {"slide animation",
       [](auto& s) { return s.setSlideAnimation(false); },
       prefkey::kSlideAnimation,
       false,
       [](auto& st) { return !st.slideAnimation; },
       {}},
      {"history depth",
       [](auto& s) { return s.setHistoryDepth(" 350 "); },
       prefkey::kHistoryDepth,
       350,
       [](auto& st) { return st.historyDepth == 350; },
       {}},
      {"history depth below the least",
       [](auto& s) { return s.setHistoryDepth("3"); },
       prefkey::kHistoryDepth,
       10,
       [](auto& st) { return st.historyDepth == 10; },
       {}},
      {"history depth above the most",
       [](auto& s) { return s.setHistoryDepth("250000"); },
       prefkey::kHistoryDepth,
       10000,
       [](auto& st) { return st.historyDepth == 10000; },
       {}},
      {"show-window hot key",
       [x](auto& s) { return s.setShowHotkeyMain(x); },
       prefkey::kShowHotkeyMain,
       xText,
       [xText](auto& st) { return st.showHotkeyMain == xText; },
       {"registerHotkeys " + xText}},
      {"paste-previous hot key",
       [x](auto& s) { return s.setPastePreviousHotkey(x); },
       prefkey::kPastePreviousHotkey,
       xText,
       [xText](auto& st) { return st.pastePreviousHotkey == xText; },
       {"registerHotkeys " + hotkeyToJson(defaultShowHotkeyMain())}},
      {"paste-sequential hot key",
       [x](auto& s) { return s.setPasteSequentialHotkey(x); },
       prefkey::kPasteSequentialHotkey,
       xText,
       [xText](auto& st) { return st.pasteSequentialHotkey == xText; },
       {"registerHotkeys " + hotkeyToJson(defaultShowHotkeyMain())}},
      {"locale",
       [](auto& s) { return s.setLocale(QString("de")); },
       prefkey::kLocale,
       "de",
       [](auto& st) { return st.locale == "de"; },
       {"applyLocale de", "rebuildTray"}},
      {"primary colour",
       [](auto& s) { return s.setPrimaryColor(0xFF336699u); },
       prefkey::kPrimaryColor,
       qint64(0xFF336699u),
       [](auto& st) { return st.primaryColor == 0xFF336699u; },
       {}},
      {"theme",
       [](auto& s) { return s.setThemeMode(ThemeMode::Dark); },
       prefkey::kThemeMode,
       "dark",
       [](auto& st) { return st.themeMode == ThemeMode::Dark; },
       {}},
      {"edge trigger",
       [](auto& s) { return s.setEdgeTrigger(false); },
       prefkey::kEdgeTrigger,
       false,
       [](auto& st) { return !st.edgeTrigger; },
       {"applyEdgeTrigger off right"}},
      {"window side",
       [](auto& s) { return s.setWindowOnRight(false); },
       prefkey::kWindowSide,
       false,
       [](auto& st) { return !st.windowOnRight; },
       {"refitWindow", "applyEdgeTrigger on left"}},
      {"start at login",
       [](auto& s) { return s.setAutostart(true); },
       prefkey::kAutostart,
       true,
       [](auto& st) { return st.autostart; },
       {"launchAtLoginIsEnabled", "launchAtLoginEnable 1"}},
      {"show notifications off",
       [](auto& s) { return s.setShowNotifications(false); },
       prefkey::kShowNotifications,
       false,
       [](auto& st) { return !st.showNotifications; },
       {"cancelAllNotifications"}},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a new file a row would start from the values the rows before it stored, and `before`
    // would no longer be the default state.
    QFile::remove(dir.path() + "/preferences.json");
    SetUp();
    calls.clear();
    const SettingsState before = notifier->state();
    const QByteArray bytes = fileBytes();

    // A failed write changes nothing and runs no effect.
    {
      // The inner block ends the write failure before the file is read again and before the second
      // run, which needs working writes.
      WritesFail failing;
      EXPECT_FALSE(run(c.set(*setters)).ok());
    }
    EXPECT_EQ(notifier->state(), before);
    EXPECT_EQ(fileBytes(), bytes) << "the preferences file is as it was";
    // Opening the file again shows that the failed write left nothing behind that the store cannot
    // read.
    EXPECT_TRUE(PreferencesStore::open(dir.path() + "/preferences.json").ok());
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();

    EXPECT_TRUE(run(c.set(*setters)).ok());
    const QString key = QString::fromLatin1(c.key);
    QVariant stored;
    // The type of the expected value picks the getter. Each fallback differs from what is expected
    // (the opposite bool, an empty string, -1), so a key that is missing or stored with another
    // type fails the comparison.
    switch (c.stored.typeId()) {
      case QMetaType::Bool: stored = preferences->getBool(key).value_or(!c.stored.toBool()); break;
      case QMetaType::QString: stored = preferences->getString(key).value_or(QString()); break;
      default: stored = preferences->getInt(key).value_or(-1); break;
    }
    // Compared as text because the integer types may differ: the table's int 350 and the number
    // read from the store both become "350".
    EXPECT_EQ(stored.toString(), c.stored.toString());
    EXPECT_TRUE(c.stateChanged(notifier->state()));
    // In the show-window row the recorded text is the new key, so the effect was handed the state
    // after the change and not the one before.
    EXPECT_EQ(calls, c.effects);
  }
}

// Two kinds of no change: an equal value for the window side or the encryption succeeds, while a
// depth text that is no number fails. Neither touches the file.
TEST_F(SettingsSettersTest, WhatChangesNothingWritesNothing) {
  const QByteArray bytes = fileBytes();
  EXPECT_TRUE(run(setters->setWindowOnRight(notifier->state().windowOnRight)).ok());
  EXPECT_TRUE(run(setters->setHistoryEncryption(notifier->state().historyEncryption)).ok());
  EXPECT_FALSE(run(setters->setHistoryDepth("")).ok());
  EXPECT_FALSE(run(setters->setHistoryDepth("many")).ok());
  EXPECT_EQ(fileBytes(), bytes);
  EXPECT_TRUE(calls.isEmpty()) << "the window does not move: " << calls.join(", ").toStdString();
  // An equal encryption value returns before the question, so the user is not asked to confirm
  // nothing.
  EXPECT_EQ(dialogs.confirmations, 0);
}

// The second change at 300 ms starts the wait again, so the step is due at 800 ms and not at 500
// ms.
TEST_F(SettingsSettersTest, TheThemeReachesTheWindowHalfASecondAfterTheLastChange) {
  set(setters->setThemeMode(ThemeMode::Dark));
  clock.advance(300);
  set(setters->setThemeMode(ThemeMode::Light));
  // Now at 799 ms, past the 500 ms of the first change but 499 ms after the second. An empty list
  // proves that the first wait was dropped.
  clock.advance(499);
  EXPECT_TRUE(calls.isEmpty());
  clock.advance(1);
  // Exactly one entry: two quick changes lead to one step.
  EXPECT_EQ(calls, QStringList{"applyWindowBrightness"});
}

TEST_F(SettingsSettersTest, StartAtLogin) {
  // The runner already has it on while the preference is still off, so the setter has to write the
  // preference but has nothing to change in the runner.
  launchAtLogin = true;
  set(setters->setAutostart(true));
  EXPECT_EQ(calls, QStringList{"launchAtLoginIsEnabled"}) << "a state that matches sends no enable call";

  // A change that fails: the real state is read back, kept and shown.
  calls.clear();
  enableFails = true;
  const Result<void> failed = run(setters->setAutostart(false));
  ASSERT_FALSE(failed.ok());
  // The third call is the read-back after the failed change. The runner still answers on, and that
  // is why the state and the preference checked next are true although false was asked for.
  EXPECT_EQ(calls, QStringList({"launchAtLoginIsEnabled", "launchAtLoginEnable 0", "launchAtLoginIsEnabled"}));
  EXPECT_TRUE(notifier->state().autostart);
  EXPECT_EQ(preferences->getBool(prefkey::kAutostart), true);
  EXPECT_EQ(dialogs.notices, QStringList{"Failed to edit autostart"});
  EXPECT_TRUE(logged.contains("[AutoStartHelper] Could not init auto start|cannot write the autostart entry"))
      << logged.join("\n").toStdString();

  // Not shown: no notice, the state still follows the desktop.
  dialogs.notices.clear();
  dialogs.shown = false;
  // Now the question itself throws, so there is no state to read back either. Only the missing
  // notice is checked, since the settings screen is not shown.
  launchAtLoginFails = true;
  set(setters->setAutostart(false));
  EXPECT_TRUE(dialogs.notices.isEmpty());
}

TEST_F(SettingsSettersTest, NotificationsTurnedOnAskOnlyWhenNotPermitted) {
  set(setters->setShowNotifications(false));
  // Drops the cancelAllNotifications line left by turning them off, so the next list holds only
  // what turning them on does.
  calls.clear();
  set(setters->setShowNotifications(true));
  EXPECT_EQ(calls, QStringList{"requestNotificationPermission sound=0"});
  EXPECT_EQ(dialogs.prompts, 0) << "permitted: no prompt";

  calls.clear();
  notificationsPermitted = false;
  // A second request while the prompt is open is dropped.
  dialogs.whilePrompting = [this] { set(setters->setShowNotifications(true)); };
  set(setters->setShowNotifications(true));
  // The hook makes its request from inside the first prompt. If that request were not dropped it
  // would prompt too, run the hook again and never come to an end.
  EXPECT_EQ(dialogs.prompts, 1);
  EXPECT_TRUE(calls.contains("openNotificationSettings"));
}

// The mark for an open prompt has to be cleared when the prompt throws as well; otherwise each
// later request would be dropped as a second one.
TEST_F(SettingsSettersTest, APromptThatFailsLeavesTheNextRequestFreeToAsk) {
  notificationsPermitted = false;
  dialogs.promptFails = true;
  set(setters->setShowNotifications(true));
  EXPECT_EQ(dialogs.prompts, 1);
  dialogs.promptFails = false;
  set(setters->setShowNotifications(true));
  // The count is not reset in between, so 2 means one failed prompt and one that was answered.
  EXPECT_EQ(dialogs.prompts, 2) << "the failed prompt does not count as open";
  EXPECT_TRUE(calls.contains("openNotificationSettings"));
}

// Three passes on the same setters: refused, confirmed, and confirmed with a store that cannot be
// opened. The second leaves the encryption off, which makes turning it on in the third a real
// change.
TEST_F(SettingsSettersTest, EncryptionSwitch) {
  dialogs.confirm = false;
  set(setters->setHistoryEncryption(false));
  EXPECT_EQ(dialogs.confirmations, 1);
  EXPECT_TRUE(calls.isEmpty()) << "not confirmed: nothing happens";
  EXPECT_TRUE(notifier->state().historyEncryption);

  dialogs.confirm = true;
  dialogs.confirmations = 0;
  EXPECT_TRUE(run(setters->setHistoryEncryption(false)).ok());
  EXPECT_EQ(dialogs.confirmations, 1) << "exactly one confirmation";
  // The order matters: the source application belongs to the clipboard's entry, so it is asked for
  // before the entries are removed, and the clipboard is read again only once the new store is in
  // place.
  EXPECT_EQ(calls, QStringList({"clipboardEntrySourceApp", "removeAllEntries", "resetHistoryStore 0",
                                "recaptureClipboard Editor"}));
  EXPECT_FALSE(notifier->state().historyEncryption);
  EXPECT_EQ(preferences->getBool(prefkey::kHistoryEncryption), false);

  // The new store could not be opened: the setting is not written, the
  // state stays, and a notice says what happened.
  calls.clear();
  // The reset ends in memory although encryption was asked for. The setter has to judge by the
  // mode returned, because the call itself does not fail.
  resetEndsWith = HistoryStoreMode::InMemory;
  const Result<void> inMemory = run(setters->setHistoryEncryption(true));
  ASSERT_FALSE(inMemory.ok());
  EXPECT_FALSE(notifier->state().historyEncryption);
  EXPECT_EQ(preferences->getBool(prefkey::kHistoryEncryption), false);
  // The user's notice and the caller's error carry the same text. The next check fixes only the
  // word "memory", so the rest of the wording may change.
  EXPECT_EQ(dialogs.notices, QStringList{inMemory.error().message});
  EXPECT_TRUE(inMemory.error().message.contains("memory"));
}

}  // namespace
}  // namespace quorvane
