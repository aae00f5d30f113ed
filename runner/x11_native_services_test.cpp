// The X11 native services against a real (private) X server, with the other
// applications in processes of their own.

#include "runner/x11_native_services.h"
#include "platform/testing/qt_test_environment.h"
#include "platform/testing/run_program.h"
#include "platform/testing/spin_until.h"
#include "runner/testing/x11_desktop.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>

namespace quorvane {
namespace {

// GoogleTest owns the environment and sets it up before the first test, so the widgets and the
// clipboard have their QApplication.
const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QApplication>("x11_native_services_test"));

// One test window in a process of its own.
class HelperWindow {
 public:
  // Blocks until the helper reports its window or exits. On failure id_ stays 0, which the tests
  // check before they go on.
  explicit HelperWindow(QStringList arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QV_TEST_WINDOW_PATH, arguments);
    // Output can arrive in pieces, so it is gathered in output_. Watching for the exit as well
    // ends the wait early when the helper cannot start or dies.
    const bool ready = spinUntil([&] {
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      return output_.contains("ready ") || process_.state() == QProcess::NotRunning;
    });
    // "ready " is six characters long, so "ready 4194311\n" gives the id 4194311.
    const qsizetype at = output_.indexOf("ready ");
    if (ready && at >= 0) id_ = output_.mid(at + 6).section('\n', 0, 0).toLongLong();
  }
  ~HelperWindow() { close(); }

  // May be called more than once: the destructor calls it again after a test has closed the window
  // itself, and then it returns at once.
  void close() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }

  qint64 id() const { return id_; }

  // Waits until the field has received the key combination `key`.
  bool waitForKey(const QString& key) {
    // output_ is never cleared, so a key reported before this call also counts.
    return spinUntil([&] {
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      return output_.contains("key " + key + "\n");
    });
  }
  QString output() const { return output_; }

  // Waits until the field shows `text`.
  bool waitForText(const QString& text) {
    // The newline makes the whole line match: waiting for "paste" is not satisfied by "text
    // pasted".
    return spinUntil([&] {
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      return output_.contains("text " + text + "\n");
    });
  }

 private:
  QProcess process_;
  QString output_;
  qint64 id_ = 0;
};

// xclip hands the selection to a child that takes ownership on its own time:
// wait until it answers, or its late claim would overwrite the next owner.
void setClipboardText(const QByteArray& text) {
  runProgram("xclip", {"-selection", "clipboard", "-i"}, text);
  spinUntil([&] { return runProgram("xclip", {"-selection", "clipboard", "-o"}) == text; });
}

// Needs a display without a window manager, so that the order comes from the root window's
// children. This is why the test that starts openbox has to run after this one.
TEST(X11NativeServicesTest, FrontWindowWithoutAWindowManager) {
  X11NativeServices services;
  EXPECT_EQ(services.frontWindowNumber(), std::nullopt) << "no window is mapped yet";
  EXPECT_EQ(services.frontAppName(), std::nullopt);

  HelperWindow alpha({"QvAlpha"});
  ASSERT_NE(alpha.id(), 0);
  EXPECT_EQ(services.frontWindowNumber(), alpha.id());
  EXPECT_EQ(services.frontAppName(), "QvAlpha");

  {
    // Mapped later, beta lies above alpha. It is destroyed at the end of this block, which puts
    // alpha in front again for the dock check.
    HelperWindow beta({"QvBeta"});
    ASSERT_NE(beta.id(), 0);
    EXPECT_EQ(services.frontWindowNumber(), beta.id());
    EXPECT_EQ(services.frontAppName(), "QvBeta");

    // This process's own window in front does not count.
    QWidget own;
    own.resize(200, 200);
    own.show();
    ASSERT_TRUE(spinUntil([&] { return own.isVisible(); }));
    QCoreApplication::processEvents();
    // The widget lies on top, but its process id equals ownPid, so the search goes on to beta.
    EXPECT_EQ(services.frontAppName(), "QvBeta");
  }

  // A dock in front is passed over.
  HelperWindow dock({"QvDock", "--type", "dock"});
  ASSERT_NE(dock.id(), 0);
  EXPECT_EQ(services.frontAppName(), "QvAlpha");
  dock.close();

  // Without WM_CLASS the process name names the application.
  HelperWindow nameless({"QvNameless", "--no-class"});
  ASSERT_NE(nameless.id(), 0);
  EXPECT_EQ(services.frontWindowNumber(), nameless.id());
  // The kernel cuts /proc/<pid>/comm to 15 characters; this name has 14 and so comes back whole.
  EXPECT_EQ(services.frontAppName(), "qv_test_window");
}

TEST(X11NativeServicesTest, PasteTypesControlVIntoTheFocusedField) {
  X11NativeServices services;
  EXPECT_TRUE(services.hasAccessibilityPermission()) << "XTest is there";
  EXPECT_TRUE(services.requestAccessibilityPermission());
  EXPECT_TRUE(services.isCaptureAllowed());
  EXPECT_TRUE(services.requestCaptureAccess());

  HelperWindow target({"QvPasteTarget"});
  ASSERT_NE(target.id(), 0);
  setClipboardText("pasted through XTest");
  // waitFor keeps the event loop running until the coroutine ends. That only means the events were
  // posted; the other process handles them later, hence the wait for the text.
  EXPECT_TRUE(QCoro::waitFor(services.simulatePaste()));
  EXPECT_TRUE(target.waitForText("pasted through XTest"));
}

TEST(X11NativeServicesTest, TerminalsGetControlShiftVAndOtherWindowsControlV) {
  X11NativeServices services;
  const struct {
    const char* windowClass;
    const char* expected;
  } cases[] = {
      {"Alacritty", "Ctrl+Shift+V"},
      {"kitty", "Ctrl+Shift+V"},
      {"Gnome-terminal", "Ctrl+Shift+V"},
      {"konsole", "Ctrl+Shift+V"},
      {"org.wezfurlong.wezterm", "Ctrl+Shift+V"},
      {"QvTextEditor", "Ctrl+V"},
      {"Firefox", "Ctrl+V"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowClass);
    // Each case gets a new window, because collected output would otherwise still hold the keys of
    // the case before.
    HelperWindow target({c.windowClass});
    ASSERT_NE(target.id(), 0);
    EXPECT_TRUE(QCoro::waitFor(services.simulatePaste()));
    EXPECT_TRUE(target.waitForKey(c.expected)) << target.output().toStdString();
    const QString other = QString(c.expected) == "Ctrl+V" ? "Ctrl+Shift+V" : "Ctrl+V";
    // Looked at only after the expected key has arrived; earlier, the absence of the other
    // combination would prove nothing.
    EXPECT_FALSE(target.output().contains("key " + other + "\n")) << target.output().toStdString();
  }
}

TEST(X11NativeServicesTest, WakeScreenWakesOnlyASleepingScreen) {
  X11NativeServices services;
  // A second connection, apart from the one inside services, sets the screen saver's state.
  X11Display display;
  XForceScreenSaver(display.get(), ScreenSaverReset);
  // The server keeps no order between requests of different connections, so the reset must be
  // processed before services asks for the state.
  XSync(display.get(), False);
  EXPECT_FALSE(services.wakeScreen()) << "the screen is awake";
  XForceScreenSaver(display.get(), ScreenSaverActive);
  XSync(display.get(), False);
  EXPECT_TRUE(services.wakeScreen());
  EXPECT_FALSE(services.wakeScreen()) << "woken by the first call";
}

TEST(X11NativeServicesTest, CopyImagePutsTheImageOnTheClipboard) {
  X11NativeServices services;
  const QString dir = qEnvironmentVariable("QV_TEST_ROOT");
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  const QString path = dir + "/copy me.png";
  ASSERT_TRUE(image.save(path));

  // Another process owns the clipboard first, so an image read back below can only come from
  // copyImage.
  setClipboardText("before");
  EXPECT_TRUE(services.copyImage(path));
  // This process now owns the clipboard and has to answer xclip's request while runProgram waits
  // for xclip.
  const QImage back =
      QImage::fromData(runProgram("xclip", {"-o", "-selection", "clipboard", "-t", "image/png"}), "PNG");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), image.size());
  // PNG is lossless, so the colour must match exactly.
  EXPECT_EQ(back.pixelColor(3, 3), QColor(10, 200, 30));

  setClipboardText("kept");
  QFile notImage(dir + "/not-an-image.png");
  ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
  notImage.write("plain words");
  notImage.close();
  // The name ends in .png but the content is no image, so decoding fails; the missing file below
  // fails at the same check.
  EXPECT_FALSE(services.copyImage(notImage.fileName()));
  EXPECT_FALSE(services.copyImage(dir + "/missing.png"));
  EXPECT_EQ(runProgram("xclip", {"-o", "-selection", "clipboard"}), "kept") << "the clipboard is left as it was";
}

TEST(X11NativeServicesTest, LaunchAtLoginIsAnAutostartEntryInTheConfigFolder) {
  X11NativeServices services;
  const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/quorvane.desktop";
  EXPECT_FALSE(services.launchAtLoginIsEnabled());
  services.setLaunchAtLogin(true);
  EXPECT_TRUE(services.launchAtLoginIsEnabled());
  QFile entry(file);
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  // The entry must start this very executable by its full path, with -startup as its argument.
  EXPECT_TRUE(
      QString::fromUtf8(entry.readAll()).contains("Exec=" + QCoreApplication::applicationFilePath() + " -startup\n"));
  services.setLaunchAtLogin(false);
  // Turning it off removes the file rather than marking the entry as disabled.
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(services.launchAtLoginIsEnabled());
}

// Last: the window manager stays for the rest of this display's life.
TEST(X11NativeServicesTest, FrontWindowFollowsTheWindowManagersStacking) {
  // Started before the helpers, so that their windows are managed from the moment they are mapped.
  testing::Openbox openbox;
  ASSERT_TRUE(openbox.running());

  X11NativeServices services;
  HelperWindow alpha({"QvAlpha"});
  HelperWindow beta({"QvBeta"});
  ASSERT_NE(alpha.id(), 0);
  ASSERT_NE(beta.id(), 0);
  // The window manager updates its stacking list in its own time, so the order is polled here
  // instead of being read once.
  ASSERT_TRUE(spinUntil([&] { return services.frontAppName() == "QvBeta"; }));
  EXPECT_EQ(services.frontWindowNumber(), beta.id());

  runProgram("xdotool", {"windowactivate", "--sync", QString::number(alpha.id())});
  EXPECT_TRUE(spinUntil([&] { return services.frontAppName() == "QvAlpha"; }));
  EXPECT_EQ(services.frontWindowNumber(), alpha.id());

  // A minimised window is not in front, whatever its place in the stack.
  runProgram("xdotool", {"windowminimize", "--sync", QString::number(alpha.id())});
  EXPECT_TRUE(spinUntil([&] { return services.frontAppName() == "QvBeta"; }));

  alpha.close();
  beta.close();
  // With both helpers gone the stacking list offers no candidate, so the result is nullopt and not
  // a stale window id.
  EXPECT_TRUE(spinUntil([&] { return !services.frontWindowNumber().has_value(); }));
}

}  // namespace
}  // namespace quorvane
