// The program as a user runs it, without opening the panel: the global hot
// keys under a real window manager, paste previous into another
// application's window, logind's sleep and shutdown signals, and a SIGTERM
// in the middle of a burst of copies.

#include "history/persistence_service.h"
#include "platform/testing/private_bus.h"
#include "runner/testing/window_manager_environment.h"
#include "runner/testing/x11_desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

// After gtest: Xlib's macros clash with its names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <csignal>
#include <memory>
#include <string>

namespace quorvane {
namespace {

using testing::rootGeometry;
using testing::spinUntil;
using testing::visibleWindowsNamed;

using ShellEnvironment = testing::WindowManagerEnvironment<QCoreApplication>;
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ShellEnvironment("shell_program_test"));

// These are compared with the log as plain text, so the order of the fields and the missing spaces
// matter as much as the values.
const QString kShowMain = R"({"usageCode":458758,"modifiers":["meta","shift"]})";
const QString kPastePrevious = R"({"usageCode":458777,"modifiers":["meta","shift"]})";
const QString kPasteSequential = R"({"usageCode":458777,"modifiers":["meta","alt"]})";

QString dataFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Quorvane"; }
QString preferencesPath() { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quorvane/preferences.json"; }

// A fresh start: no history, and the history kept in a plain box (the
// encrypted one needs a keyring, which these tests have no use for).
void freshStartWithPlainHistory() {
  // With the old folder gone, entry ids start at 1 again, which the tests rely on when they wait
  // for "Saved clipboard entry 1".
  QDir(dataFolder()).removeRecursively();
  QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
  QFile file(preferencesPath());
  // A failed assertion leaves only this function; the calling test goes on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(R"({"history_encryption": {"bool": false}})");
}

std::string howItEnded(const QProcess& process) {
  if (process.state() != QProcess::NotRunning) return "still running";
  // Asked before the exit code, which means something only after a normal exit.
  if (process.exitStatus() == QProcess::CrashExit) return "ended by a signal or crash";
  return "exited with code " + std::to_string(process.exitCode());
}

// One running program, launched as at login (the panel stays hidden until
// something shows it), ended at the end of the test.
class Launched {
 public:
  // A failed start is not reported here: the first waitFor finds the process not running and
  // returns false, and the caller then prints the log.
  explicit Launched(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QV_RUNNER_PATH, {"-v", "-startup"});
    process.waitForStarted(30000);
  }
  ~Launched() {
    if (process.state() == QProcess::Running) {
      ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
      // Asks politely first so that the program can close its box, and kills it only after 20
      // seconds.
      if (!process.waitForFinished(20000)) process.kill();
    }
  }
  // Reading empties the process's buffer, so the text is gathered here and earlier lines stay
  // searchable.
  void read() { output += QString::fromUtf8(process.readAllStandardOutput()); }
  // Searches all output since the launch, so a line that came before the call counts at once. To
  // wait for a repeat, pass a higher count: with 2, one earlier line is not enough.
  bool waitFor(const QString& needle, int count = 1) {
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
      read();
      if (output.count(needle) >= count) return true;
      // Checked after the read and the search, so a line printed just before the program ended is
      // still found.
      if (process.state() != QProcess::Running) return false;
      process.waitForReadyRead(100);
    }
    return false;
  }
  // Waits for one key only. Callers then check or use the other two, so this must be the last of
  // the three to be registered.
  bool waitForHotkeys() { return waitFor("[HotkeyHelper] Registered hotkey: " + kPasteSequential); }
  std::string log() {
    read();
    // Standard error is not gathered, only drained: a second call shows just what was written
    // since the first.
    return howItEnded(process) + "\n" + output.toStdString() + process.readAllStandardError().toStdString();
  }
  QProcess process;
  QString output;
};

void xdotool(const QStringList& arguments) { testing::run("xdotool", arguments); }

// Copies `text` in a process of its own and waits until it owns the clipboard.
void copyElsewhere(const QByteArray& text) {
  QProcess xclip;
  xclip.start("xclip", {"-selection", "clipboard", "-i"});
  xclip.write(text);
  // xclip reads its input to the end, so without closing the channel it would never take the
  // clipboard.
  xclip.closeWriteChannel();
  xclip.waitForFinished(10000);
  // Compares the content, so it also waits while an earlier owner still answers.
  spinUntil([&] { return testing::run("xclip", {"-selection", "clipboard", "-o"}) == text; });
}

bool panelShown() {
  const QList<unsigned long> panels = visibleWindowsNamed("Quorvane");
  // Exactly one window must match; none or two count as not shown.
  if (panels.size() != 1) return false;
  const QRect r = rootGeometry(panels.first());
  // The panel must touch the right edge of a 1920 pixel wide screen and its top: x = 1500 with a
  // width of 420 fits. One that is still off its place is not yet shown.
  return r.x() + r.width() == 1920 && r.y() == 0;
}
bool panelHidden() { return visibleWindowsNamed("Quorvane").isEmpty(); }

bool numLockOn() {
  // Opens a connection of its own for each question. If that fails the answer is false, which
  // looks the same as Num Lock being off.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  unsigned int state = 0;
  XkbGetIndicatorState(display, XkbUseCoreKbd, &state);
  XCloseDisplay(display);
  // Bit 1 is the second indicator: a state of 2 or 3 means on, 0 or 1 means off.
  return (state & 2u) != 0;  // the second indicator is Num Lock
}

// X matches a key grab's modifiers exactly, and Num Lock is one of them. A grab for Super and
// Shift alone would not fire while it is on, hence the second round.
TEST(ShellProgram, TheShowHotKeyTogglesThePanelAlsoWithNumLockOn) {
  ASSERT_TRUE(ShellEnvironment::windowManagerRuns());
  freshStartWithPlainHistory();
  Launched quorvane;
  ASSERT_TRUE(quorvane.waitForHotkeys()) << quorvane.log();
  ASSERT_TRUE(panelHidden());

  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil(panelShown)) << quorvane.log();
  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil(panelHidden)) << quorvane.log();

  xdotool({"key", "Num_Lock"});
  // The key press takes effect later, so the lamp is awaited before the hot key is tried.
  ASSERT_TRUE(spinUntil(numLockOn));
  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil(panelShown)) << "with Num Lock on\n" << quorvane.log();
  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil(panelHidden)) << quorvane.log();
  // The lock belongs to the X server, not to the program, and would otherwise carry over into the
  // next test.
  xdotool({"key", "Num_Lock"});
  ASSERT_TRUE(spinUntil([] { return !numLockOn(); }));
}

TEST(ShellProgram, AKeyAnotherProgramHoldsIsLoggedAndTheOthersStillWork) {
  ASSERT_TRUE(ShellEnvironment::windowManagerRuns());
  freshStartWithPlainHistory();
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const KeyCode v = XKeysymToKeycode(other, XStringToKeysym("v"));
  // Grabs the key with neither lock, with Caps Lock, with Num Lock and with both, so whichever of
  // these the program asks for is already taken.
  for (unsigned int lock : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
    XGrabKey(other, v, ShiftMask | Mod4Mask | lock, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  }
  // Xlib queues requests. The sync makes the server handle the grabs before the program starts and
  // asks for the same key.
  XSync(other, False);

  Launched quorvane;
  ASSERT_TRUE(quorvane.waitForHotkeys()) << quorvane.log();
  EXPECT_TRUE(quorvane.output.contains("[WARNING] [HotkeyHelper] Failed to register hotkey: " + kPastePrevious +
                                       "\nthe key combination is held by another program (BadAccess)"))
      << quorvane.log();
  // The failure must not be followed by a line claiming success for the same key.
  EXPECT_FALSE(quorvane.output.contains("Registered hotkey: " + kPastePrevious));

  xdotool({"key", "super+shift+c"});
  EXPECT_TRUE(spinUntil(panelShown)) << "the show hot key works all the same\n" << quorvane.log();
  // Closing the connection also releases its grabs.
  XCloseDisplay(other);
}

// A window of another application, with a focused text field.
class TargetWindow {
 public:
  // Waits for the window's "ready " line or its early end; ready() then tells the two apart.
  TargetWindow() {
    process_.start(QV_TEST_WINDOW_PATH, {"QvPasteTarget"});
    spinUntil([&] {
      process_.waitForReadyRead(50);
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      return output_.contains("ready ") || process_.state() == QProcess::NotRunning;
    });
  }
  ~TargetWindow() {
    process_.kill();
    process_.waitForFinished(10000);
  }
  bool ready() const { return output_.contains("ready "); }
  // Looks through everything printed so far. The line break is part of the match, so a longer text
  // that merely begins with the wanted one does not pass.
  bool waitForText(const QString& text) {
    return spinUntil([&] {
      process_.waitForReadyRead(50);
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      return output_.contains("text " + text + "\n");
    });
  }
  const QString& output() const { return output_; }

 private:
  QProcess process_;
  QString output_;
};

TEST(ShellProgram, PastePreviousThroughItsHotKeyTypesThePreviousEntryIntoTheFocusedWindow) {
  ASSERT_TRUE(ShellEnvironment::windowManagerRuns());
  freshStartWithPlainHistory();
  Launched quorvane;
  ASSERT_TRUE(quorvane.waitForHotkeys()) << quorvane.log();
  copyElsewhere("the older entry");
  // The first entry must be saved before the second copy replaces it, or there would be no
  // previous entry to paste.
  ASSERT_TRUE(quorvane.waitFor("Saved clipboard entry 1")) << quorvane.log();
  copyElsewhere("the newer entry");
  ASSERT_TRUE(quorvane.waitFor("Saved clipboard entry 2")) << quorvane.log();

  TargetWindow target;
  ASSERT_TRUE(target.ready());
  xdotool({"key", "super+shift+v"});
  // The clipboard held the newer entry when the key was pressed, so an ordinary paste would have
  // typed the wrong text.
  EXPECT_TRUE(target.waitForText("the older entry")) << target.output().toStdString() << quorvane.log();
}

// Takes logind's well-known name on a private bus, so a program connected to that bus receives its
// signals as logind's.
class Login1Double {
 public:
  explicit Login1Double(const QString& address)
      : connection_(QDBusConnection::connectToBus(address, QStringLiteral("login1-double"))) {
    registered_ = connection_.registerService(QStringLiteral("org.freedesktop.login1"));
  }
  bool registered() const { return registered_; }
  // The flag follows logind's convention: true before the event, false once it is over.
  void emitSignal(const char* member, bool start) {
    QDBusMessage signal =
        QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", member);
    signal << start;
    connection_.send(signal);
  }

 private:
  QDBusConnection connection_;
  bool registered_ = false;
};

TEST(ShellProgram, WakingReadsTheClipboardAgainAndAShutdownEndsTheProgramCleanly) {
  freshStartWithPlainHistory();
  PrivateBus systemBus;
  ASSERT_FALSE(systemBus.address().isEmpty());
  Login1Double login1(systemBus.address());
  ASSERT_TRUE(login1.registered());
  // Copied before the program runs: as if copied while it slept.
  copyElsewhere("copied while asleep");

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Only the launched program gets this address, so the machine's own system bus and logind are
  // not touched.
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());
  Launched quorvane(environment);
  // A signal sent before the program listens would be lost, since D-Bus does not keep signals for
  // later subscribers.
  ASSERT_TRUE(quorvane.waitFor("[Init] Listening to sleep and wake events")) << quorvane.log();
  // Start-up alone must not save the waiting copy; otherwise the save after waking would prove
  // nothing.
  EXPECT_FALSE(quorvane.output.contains("Saved clipboard entry"));

  // False means that the sleep is over, so this is the waking.
  login1.emitSignal("PrepareForSleep", false);
  ASSERT_TRUE(quorvane.waitFor("Saved clipboard entry 1")) << quorvane.log();
  EXPECT_TRUE(quorvane.output.contains("[Init] Sleep event: woke_up"));

  login1.emitSignal("PrepareForShutdown", true);
  // No SIGTERM is sent here: the program has to end because of the shutdown signal.
  ASSERT_TRUE(quorvane.process.waitForFinished(20000)) << quorvane.log();
  EXPECT_EQ(quorvane.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(quorvane.process.exitCode(), 0) << quorvane.log();
  EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/pellik/history_plain.lock")) << "the box was closed";
}

TEST(ShellProgram, ASigtermDuringABurstOfCopiesLosesNothingTheLogCalledSaved) {
  freshStartWithPlainHistory();
  // Lives outside the block, because the ids are compared after the program has gone.
  QSet<qint64> saved;
  {
    Launched quorvane;
    ASSERT_TRUE(quorvane.waitFor("[Init] Start-up finished")) << quorvane.log();
    // Copies keep coming while the program is asked to end.
    for (int i = 0; i < 40 && quorvane.process.state() == QProcess::Running; ++i) {
      copyElsewhere(QByteArray("burst copy ") + QByteArray::number(i));
      // Sent right after the 21st copy; the loop goes on copying for as long as the program still
      // runs.
      if (i == 20) ::kill(static_cast<pid_t>(quorvane.process.processId()), SIGTERM);
    }
    ASSERT_TRUE(quorvane.process.waitForFinished(20000)) << quorvane.log();
    EXPECT_EQ(quorvane.process.exitCode(), 0) << quorvane.log();
    // Takes in what was printed up to the exit, so saves logged while quitting are checked as
    // well.
    quorvane.read();
    const QRegularExpression line("Saved clipboard entry (\\d+)");
    // Ids go into a set, so an entry logged twice counts once.
    for (auto it = line.globalMatch(quorvane.output); it.hasNext();) saved.insert(it.next().captured(1).toLongLong());
    // An empty set is contained in any other, so without this the last check could pass on
    // nothing.
    EXPECT_FALSE(saved.isEmpty()) << quorvane.log();
    EXPECT_FALSE(quorvane.output.contains("Quitting took too long")) << quorvane.log();
  }
  EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/pellik/history_plain.lock")) << "no lock file is left";

  // What the next start finds.
  PersistenceOptions options;
  options.appSupportFolder = dataFolder();
  options.preferencesPath = preferencesPath();
  // Opens the same folder in this process, which has to wait until the program has ended and let
  // go of the box.
  Result<std::unique_ptr<PersistenceService>> next = QCoro::waitFor(initPersistence(std::move(options)));
  ASSERT_TRUE(next.ok()) << next.error().message.toStdString();
  ASSERT_FALSE((*next)->isInMemory());
  QSet<qint64> stored;
  for (const ClipboardEntry& entry : (*next)->loadHistory()) stored.insert(entry.id());
  // A one-way check: saved {1, 2} with stored {1, 2, 3} passes, as an entry may be stored without
  // its line having been logged, but saved {1, 2} with stored {1} fails.
  EXPECT_TRUE(stored.contains(saved)) << "saved " << saved.size() << ", found " << stored.size();
}

}  // namespace
}  // namespace quorvane
