// The program as a user runs it, under a real window manager: the pointer
// resting at the screen edge brings the panel in, the corner does not, and a
// second launch hands over to the first.

#include "runner/testing/window_manager_environment.h"
#include "runner/testing/x11_desktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

namespace quorvane {
namespace {

using testing::rootGeometry;
using testing::spinUntil;
using testing::visibleWindowsNamed;

using LaunchEnvironment = testing::WindowManagerEnvironment<QCoreApplication>;
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new LaunchEnvironment("panel_launch_test"));

// One running program, stopped at the end of the test.
class Launched {
 public:
  Launched() {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Launched as at login: the panel stays hidden until something shows it.
    process.start(QV_RUNNER_PATH, {"-v", "-startup"});
    process.waitForStarted(30000);
  }
  ~Launched() {
    if (process.state() == QProcess::Running) {
      ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
      if (!process.waitForFinished(20000)) {
        ADD_FAILURE() << "the program did not end on SIGTERM\n"
                      << output.toStdString() << QString::fromUtf8(process.readAllStandardOutput()).toStdString();
        process.kill();
      }
    }
  }
  bool waitFor(const QString& needle) {
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
      output += QString::fromUtf8(process.readAllStandardOutput());
      if (output.contains(needle)) return true;
      if (process.state() != QProcess::Running) return false;
      process.waitForReadyRead(100);
    }
    return false;
  }
  QProcess process;
  QString output;
};

// How a program that should still run has ended, for a failure message.
std::string howItEnded(const QProcess& process) {
  if (process.state() != QProcess::NotRunning) return "still running";
  if (process.exitStatus() == QProcess::CrashExit) return "ended by a signal or crash";
  return "exited with code " + std::to_string(process.exitCode());
}

bool panelShownAtRightEdge() {
  const QList<unsigned long> panels = visibleWindowsNamed("Quorvane");
  if (panels.size() != 1) return false;
  const QRect r = rootGeometry(panels.first());
  return r.x() + r.width() == 1920 && r.y() == 0;
}

void moveMouse(int x, int y) { testing::run("xdotool", {"mousemove", QString::number(x), QString::number(y)}); }

// That the corner bands never count is the edge monitor's own test, on the
// injected clock ("top corner band never fires"); here the real pointer at
// the edge shows the panel.
TEST(PanelLaunch, RestingAtTheEdgeShowsThePanel) {
  ASSERT_TRUE(LaunchEnvironment::windowManagerRuns());
  moveMouse(960, 540);
  Launched quorvane;
  ASSERT_TRUE(quorvane.waitFor("[EdgeTriggerHelper] Edge monitor running on the right"))
      << quorvane.output.toStdString();
  EXPECT_TRUE(visibleWindowsNamed("Quorvane").isEmpty()) << "hidden at launch";

  moveMouse(1919, 540);
  EXPECT_TRUE(spinUntil(panelShownAtRightEdge, 10000)) << quorvane.output.toStdString();
}

TEST(PanelLaunch, ASecondLaunchAsksTheFirstToReopenAndEnds) {
  ASSERT_TRUE(LaunchEnvironment::windowManagerRuns());
  moveMouse(960, 540);
  Launched first;
  ASSERT_TRUE(first.waitFor("[Init] Start-up finished")) << first.output.toStdString();
  ASSERT_TRUE(visibleWindowsNamed("Quorvane").isEmpty());

  QProcess second;
  second.start(QV_RUNNER_PATH, {"-v", "-startup"});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(QString::fromUtf8(second.readAllStandardOutput()).contains("Start-up finished"))
      << "the second launch never starts a second application";

  EXPECT_TRUE(spinUntil(panelShownAtRightEdge, 10000)) << "the first instance shows its panel on its edge";
  EXPECT_EQ(first.process.state(), QProcess::Running)
      << howItEnded(first.process) << "\n"
      << first.output.toStdString() << first.process.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace quorvane
