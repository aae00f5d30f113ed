// The program as a user runs it: another application copies, and the
// running quorvane records the change. What its log shows of the copy
// depends on the verbosity: kinds and sizes by default, the content only
// with "-v".

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace {

// How a program that should still run has ended, for a failure message.
std::string howItEnded(const QProcess& process) {
  if (process.state() != QProcess::NotRunning) return "still running";
  if (process.exitStatus() == QProcess::CrashExit) return "ended by a signal or crash";
  return "exited with code " + std::to_string(process.exitCode());
}

// Copies `text` in a process of its own; the copy stays until the next one.
void copyElsewhere(const QByteArray& text) {
  QProcess xclip;
  xclip.start("xclip", {"-selection", "clipboard", "-i"});
  xclip.write(text);
  xclip.closeWriteChannel();
  xclip.waitForFinished(10000);
}

TEST(ProgramCaptureTest, TheLogShowsTheCopyAsTheVerbosityAllows) {
  const struct {
    const char* name;
    QStringList arguments;
    bool contentLogged;
  } cases[] = {
      {"default level", {}, false},
      {"verbose", {"-v"}, true},
  };
  int serial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QV_RUNNER_PATH, c.arguments);
    ASSERT_TRUE(program.waitForStarted(30000));

    // The program may still be starting: copy until it reports a copy. The
    // secrets have one length, so the line shows it whichever copy it read.
    QString output, secret;
    const auto readOutput = [&] { output += QString::fromUtf8(program.readAllStandardOutput()); };
    const QDeadlineTimer deadline(60000);
    while (!output.contains("[ClipboardInfo] Clipboard state: ") && !deadline.hasExpired() &&
           program.state() == QProcess::Running) {
      secret = QString("my-password-%1").arg(++serial, 4, 10, QChar(u'0'));
      copyElsewhere(secret.toUtf8());
      program.waitForReadyRead(500);
      readOutput();
    }
    ASSERT_TRUE(output.contains(
        "[ClipboardInfo] Clipboard state: ClipboardState(text: " + QString::number(secret.size()) + " chars"))
        << output.toStdString() << program.readAllStandardError().toStdString();
    // The verbose log says when the copy is saved.
    while (c.contentLogged && !output.contains("[ClipboardInfo] Saved clipboard entry ") && !deadline.hasExpired() &&
           program.state() == QProcess::Running) {
      program.waitForReadyRead(500);
      readOutput();
    }
    if (c.contentLogged) {
      EXPECT_TRUE(output.contains("[ClipboardInfo] Saved clipboard entry ")) << output.toStdString();
    }

    ASSERT_EQ(program.state(), QProcess::Running)
        << howItEnded(program) << "\n"
        << output.toStdString() << program.readAllStandardError().toStdString();
    // Quitting lets the capture under way finish first: once the program has
    // ended, its output holds everything the copy logged.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    readOutput();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString() << program.readAllStandardError().toStdString();
    EXPECT_EQ(output.contains("my-password-"), c.contentLogged) << output.toStdString();
  }
}

}  // namespace
