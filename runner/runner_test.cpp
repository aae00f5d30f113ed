// The runner program as a user starts it: a real process on a real (private)
// X display, stopped by the signals a session manager sends.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

// Window ids whose title is exactly "Quorvane"; onlyVisible keeps the mapped ones.
QStringList panelWindows(bool onlyVisible) {
  QStringList args{"search"};
  if (onlyVisible) args << "--onlyvisible";
  args << "--name" << "^Quorvane$";
  QProcess xdotool;
  xdotool.start("xdotool", args);
  xdotool.waitForFinished(10000);
  return QString::fromUtf8(xdotool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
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
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signalNumber);
    QProcess runner;
    runner.setProcessChannelMode(QProcess::SeparateChannels);
    runner.start(QV_RUNNER_PATH, {"-v"});
    ASSERT_TRUE(runner.waitForStarted(30000));

    QString output;
    ASSERT_TRUE(waitForOutput(runner, "[Init] Start-up finished", output))
        << output.toStdString() << runner.readAllStandardError().toStdString();

    // Still running a while later, its panel created but not mapped.
    QThread::msleep(500);
    EXPECT_EQ(runner.state(), QProcess::Running);
    EXPECT_FALSE(panelWindows(false).isEmpty()) << "the panel's native window exists";
    EXPECT_TRUE(panelWindows(true).isEmpty()) << "the panel stays hidden at launch";

    ::kill(static_cast<pid_t>(runner.processId()), signalNumber);
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
  }
}

}  // namespace
