// The runner program as a user starts it: a real process on a real (private)
// X display, stopped by the signals a session manager sends.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <string>
#include <vector>

namespace {

QString preferencesPath() { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quorvane/preferences.json"; }

// Window ids whose title is exactly "Quorvane"; onlyVisible keeps the mapped ones.
QStringList panelWindows(bool onlyVisible) {
  QStringList args{"search"};
  if (onlyVisible) args << "--onlyvisible";
  args << "--name"
       << "^Quorvane$";
  QProcess xdotool;
  xdotool.start("xdotool", args);
  xdotool.waitForFinished(10000);
  return QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// How a program that should still run has ended, for a failure message.
std::string howItEnded(const QProcess& process) {
  if (process.state() != QProcess::NotRunning) return "still running";
  if (process.exitStatus() == QProcess::CrashExit) return "ended by a signal or crash";
  return "exited with code " + std::to_string(process.exitCode());
}

// Reads the runner's output until `needle` appears or the process ends.
bool waitForOutput(QProcess& process, const QString& needle, QString& seen) {
  const QDeadlineTimer deadline(60000);
  while (!deadline.hasExpired()) {
    seen += QString::fromUtf8(process.readAllStandardOutput());
    if (seen.contains(needle)) return true;
    if (process.state() != QProcess::Running) return false;
    process.waitForReadyRead(200);
  }
  return false;
}

TEST(Runner, StaysRunningHiddenAndEndsCleanlyOnSignal) {
  struct Case {
    int signalNumber;
    bool stdoutClosed;  // nobody reads the log after start-up: every later write meets a broken pipe
  };
  for (const Case& c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGTERM, true}}) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signalNumber << (c.stdoutClosed ? ", stdout closed" : ""));
    QFile::remove(preferencesPath());
    QProcess runner;
    runner.start(QV_RUNNER_PATH, {"-v", "-startup"});
    ASSERT_TRUE(runner.waitForStarted(30000));

    QString output;
    ASSERT_TRUE(waitForOutput(runner, "[Init] Start-up finished", output))
        << howItEnded(runner) << "\n"
        << output.toStdString() << runner.readAllStandardError().toStdString();
    if (c.stdoutClosed) {
      runner.closeReadChannel(QProcess::StandardOutput);
      // A copy makes it log into the void; the exit after the signal, which
      // logs too, shows it came through.
      QProcess xclip;
      xclip.start("xclip", {"-selection", "clipboard", "-i"});
      xclip.write("logged into a closed pipe");
      xclip.closeWriteChannel();
      ASSERT_TRUE(xclip.waitForFinished(10000));
    }

    // Running, its panel created but not mapped.
    ASSERT_EQ(runner.state(), QProcess::Running) << runner.readAllStandardError().toStdString();
    EXPECT_FALSE(panelWindows(false).isEmpty()) << "the panel's native window exists";
    EXPECT_TRUE(panelWindows(true).isEmpty()) << "the panel stays hidden when launched at login";

    ::kill(static_cast<pid_t>(runner.processId()), c.signalNumber);
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(preferencesPath())) << "the first start wrote the defaults";
  }
}

// A preferences file that does not parse ends the program with a message
// naming it, instead of leaving a process with no window and no tray; the
// file is left exactly as it was.
TEST(Runner, UnreadablePreferencesEndTheProgramAndStayUntouched) {
  const QByteArray corrupt = "{\"theme_mode\": {\"string\": \"dark\"";
  QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
  {
    QFile file(preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(corrupt);
  }
  QProcess runner;
  runner.start(QV_RUNNER_PATH, {});
  ASSERT_TRUE(runner.waitForFinished(60000));
  const QString output = QString::fromUtf8(runner.readAllStandardOutput());
  EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(runner.exitCode(), 0);
  EXPECT_TRUE(output.contains("[SEVERE] [Init] Could not initialize the preferences store: ")) << output.toStdString();
  EXPECT_TRUE(output.contains(preferencesPath())) << output.toStdString();

  QFile file(preferencesPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), corrupt);
  file.close();
  QFile::remove(preferencesPath());
}

// A FIFO in place of the preferences file would hold start-up in open()
// with nothing said, and a second launch behind it: start-up ends at once
// with the error that names the file, which is left in place.
TEST(Runner, AFifoInPlaceOfThePreferencesEndsTheProgramNamingIt) {
  QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
  QFile::remove(preferencesPath());
  ASSERT_EQ(::mkfifo(QFile::encodeName(preferencesPath()).constData(), 0600), 0);
  QProcess runner;
  runner.start(QV_RUNNER_PATH, {});
  ASSERT_TRUE(runner.waitForFinished(60000)) << "start-up hangs";
  const QString output = QString::fromUtf8(runner.readAllStandardOutput());
  EXPECT_NE(runner.exitCode(), 0);
  EXPECT_TRUE(
      output.contains("[SEVERE] [Init] Could not initialize the preferences store: Could not read the "
                      "preferences file " +
                      preferencesPath() + ": it is not a regular file"))
      << output.toStdString();
  EXPECT_TRUE(QFileInfo(preferencesPath()).exists() && !QFileInfo(preferencesPath()).isFile());
  QFile::remove(preferencesPath());
}

// The storage inspector shows the decrypted history: only a Debug build
// (QV_INSPECTOR_SOCKET) may serve it, on its private socket; this build is
// checked as it runs.
TEST(Runner, TheInspectorSocketIsServedOnlyByABuildMadeForIt) {
  QFile::remove(preferencesPath());
  const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quorvane-inspector.sock";
  QProcess runner;
  runner.start(QV_RUNNER_PATH, {"-v"});
  ASSERT_TRUE(runner.waitForStarted(30000));
  QString output;
  ASSERT_TRUE(waitForOutput(runner, "[Init] Start-up finished", output)) << howItEnded(runner) << "\n"
                                                                         << output.toStdString();
  QFile unixSockets(QStringLiteral("/proc/%1/net/unix").arg(runner.processId()));
  ASSERT_TRUE(unixSockets.open(QIODevice::ReadOnly));
  const bool listening = QString::fromUtf8(unixSockets.readAll()).contains(socket);
  EXPECT_EQ(QFileInfo::exists(socket), bool(QV_SERVES_INSPECTOR)) << socket.toStdString();
  EXPECT_EQ(listening, bool(QV_SERVES_INSPECTOR));
  ::kill(static_cast<pid_t>(runner.processId()), SIGTERM);
  ASSERT_TRUE(runner.waitForFinished(30000));
}

}  // namespace
