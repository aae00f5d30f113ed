#include "runner/native_channel_handler.h"
#include "platform/testing/qt_test_environment.h"
#include "runner/testing/recording_native_services.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace quorvane {
namespace {

const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QCoreApplication>("native_channel_handler_test"));

class RecordingEdgeMonitor : public EdgeMonitorControl {
 public:
  QStringList calls;
  bool startEdgeMonitor(const ChannelMap* settings) override {
    calls << (settings ? "start(" + ChannelValue(*settings).debugString() + ")" : QString("start(none)"));
    return true;
  }
  void stopEdgeMonitor() override { calls << "stop"; }
};

// The handler behind a real channel: the application end calls, the
// runner end answers.
class NativeChannelHandlerTest : public ::testing::Test {
 protected:
  MethodResult call(const QString& method, const ChannelValue& arguments = {}) {
    return QCoro::waitFor(app.invokeMethod(method, arguments));
  }

  InProcessMessenger messenger;
  MethodChannel app{kNativeChannelName, messenger.applicationEnd()};
  MethodChannel runner{kNativeChannelName, messenger.runnerEnd()};
  std::unique_ptr<QObject> window = std::make_unique<QObject>();
  RecordingNativeServices services;
  RecordingEdgeMonitor edge;
  NativeChannelHandler handler{window.get(), services, &edge};

  void SetUp() override { handler.install(runner); }
};

// The channel's methods, written out from what the application calls: each
// one is answered over the channel (whatever its reply), and the handler
// offers no method beyond them.
TEST_F(NativeChannelHandlerTest, EveryChannelMethodIsAnsweredAndNoOther) {
  const QStringList methods{"getFrontWindowId",
                            "getFrontAppName",
                            "isCaptureAllowed",
                            "requestCaptureAccess",
                            "openCapturePrefs",
                            "hasAccessibilityPermission",
                            "requestAccessibilityPermission",
                            "openAccessibilityPrefs",
                            "wakeScreen",
                            "copyImage",
                            "simulatePaste",
                            "launchAtLoginIsEnabled",
                            "launchAtLoginEnable",
                            "startEdgeMonitor",
                            "stopEdgeMonitor"};
  for (const QString& method : methods) {
    SCOPED_TRACE(method.toStdString());
    EXPECT_FALSE(call(method).isNotImplemented());
  }
  QStringList offered = NativeChannelHandler::methodNames();
  offered.sort();
  QStringList expected = methods;
  expected.sort();
  EXPECT_EQ(offered, expected);
}

struct RowCase {
  const char* name;
  std::function<void(RecordingNativeServices&)> arrange;
  QString method;
  ChannelValue arguments;
  MethodResult reply;
  QStringList calls;
};

TEST_F(NativeChannelHandlerTest, EachMethodReachesItsServiceAndReplies) {
  const auto nothing = [](RecordingNativeServices&) {};
  const RowCase cases[] = {
      {"front window",
       [](auto& s) { s.frontWindow = 0x2a00007; },
       "getFrontWindowId",
       {},
       MethodResult::success(qint64{0x2a00007}),
       {"frontWindowNumber"}},
      {"no front window is 0, not null",
       nothing,
       "getFrontWindowId",
       {},
       MethodResult::success(0),
       {"frontWindowNumber"}},
      {"front app",
       [](auto& s) { s.frontApp = "Gedit"; },
       "getFrontAppName",
       {},
       MethodResult::success("Gedit"),
       {"frontAppName"}},
      {"no front app is null", nothing, "getFrontAppName", {}, MethodResult::success(), {"frontAppName"}},
      {"capture allowed", nothing, "isCaptureAllowed", {}, MethodResult::success(true), {"isCaptureAllowed"}},
      {"capture request replies once with its result",
       [](auto& s) { s.capture = false; },
       "requestCaptureAccess",
       {},
       MethodResult::success(false),
       {"requestCaptureAccess"}},
      {"capture pane", nothing, "openCapturePrefs", {}, MethodResult::success(true), {"openCapturePrefs"}},
      {"accessibility",
       [](auto& s) { s.accessibility = false; },
       "hasAccessibilityPermission",
       {},
       MethodResult::success(false),
       {"hasAccessibilityPermission"}},
      {"accessibility request",
       nothing,
       "requestAccessibilityPermission",
       {},
       MethodResult::success(true),
       {"requestAccessibilityPermission"}},
      {"accessibility pane",
       nothing,
       "openAccessibilityPrefs",
       {},
       MethodResult::success(true),
       {"openAccessibilityPrefs"}},
      {"wake an awake screen", nothing, "wakeScreen", {}, MethodResult::success(false), {"wakeScreen"}},
      {"wake a sleeping screen",
       [](auto& s) { s.asleep = true; },
       "wakeScreen",
       {},
       MethodResult::success(true),
       {"wakeScreen"}},
      {"copy an image",
       [](auto& s) { s.images << "/i/a.png"; },
       "copyImage",
       ChannelMap{{"imagePath", "/i/a.png"}},
       MethodResult::success(true),
       {"copyImage(/i/a.png)"}},
      {"copy what is no image",
       nothing,
       "copyImage",
       ChannelMap{{"imagePath", "/i/b.txt"}},
       MethodResult::success(false),
       {"copyImage(/i/b.txt)"}},
      {"copy without a path", nothing, "copyImage", {}, MethodResult::success(false), {}},
      {"copy with a path that is no text",
       nothing,
       "copyImage",
       ChannelMap{{"imagePath", 7}},
       MethodResult::success(false),
       {}},
      {"paste", nothing, "simulatePaste", {}, MethodResult::success(true), {"simulatePaste"}},
      {"launch at login state",
       [](auto& s) { s.launchAtLogin = true; },
       "launchAtLoginIsEnabled",
       {},
       MethodResult::success(true),
       {"launchAtLoginIsEnabled"}},
      {"launch at login on",
       nothing,
       "launchAtLoginEnable",
       ChannelMap{{"enable", true}},
       MethodResult::success(),
       {"setLaunchAtLogin(true)"}},
      {"launch at login off",
       nothing,
       "launchAtLoginEnable",
       ChannelMap{{"enable", false}},
       MethodResult::success(),
       {"setLaunchAtLogin(false)"}},
      {"launch at login without a map changes nothing",
       nothing,
       "launchAtLoginEnable",
       {},
       MethodResult::success(),
       {}},
      {"launch at login with a list changes nothing",
       nothing,
       "launchAtLoginEnable",
       ChannelList{true},
       MethodResult::success(),
       {}},
      {"launch at login with 1 for true changes nothing",
       nothing,
       "launchAtLoginEnable",
       ChannelMap{{"enable", 1}},
       MethodResult::success(),
       {}},
      {"launch at login without enable changes nothing",
       nothing,
       "launchAtLoginEnable",
       ChannelMap{},
       MethodResult::success(),
       {}},
      {"name differing in case", nothing, "getfrontappname", {}, MethodResult::notImplemented(), {}},
      {"name differing in one capital", nothing, "GetFrontAppName", {}, MethodResult::notImplemented(), {}},
      {"the macOS name of the window query", nothing, "getFrontWindowNumber", {}, MethodResult::notImplemented(), {}},
      {"unknown name", nothing, "edgeTrigger", {}, MethodResult::notImplemented(), {}},
      {"empty name", nothing, "", {}, MethodResult::notImplemented(), {}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    services = RecordingNativeServices();
    c.arrange(services);
    EXPECT_EQ(call(c.method, c.arguments), c.reply);
    EXPECT_EQ(services.calls, c.calls);
  }
}

TEST_F(NativeChannelHandlerTest, EdgeMonitorGetsTheMapOrNothing) {
  EXPECT_EQ(call("startEdgeMonitor", ChannelMap{{"onRight", true}, {"threshold", 1}}), MethodResult::success(true));
  EXPECT_EQ(call("startEdgeMonitor"), MethodResult::success(true));
  EXPECT_EQ(call("startEdgeMonitor", "right"), MethodResult::success(true));
  EXPECT_EQ(call("stopEdgeMonitor"), MethodResult::success(true));
  EXPECT_EQ(edge.calls,
            QStringList({"start({\"onRight\": true, \"threshold\": 1})", "start(none)", "start(none)", "stop"}));

  NativeChannelHandler withoutMonitor(window.get(), services);
  withoutMonitor.install(runner);
  EXPECT_EQ(call("startEdgeMonitor"), MethodResult::success(false));
  EXPECT_EQ(call("stopEdgeMonitor"), MethodResult::success(true));
}

TEST_F(NativeChannelHandlerTest, PasteRepliesAfterItsKeysWentOut) {
  services.keyboard.controlDown = true;
  EXPECT_EQ(call("simulatePaste"), MethodResult::success(true));
  EXPECT_EQ(services.keyboard.posted(), pasteEvents(true));
  services.keyboard = FakeKeyboard();
  services.keyboard.unmakeable = [](const PasteKeyEvent& e) { return e.key == PasteKey::Control; };
  EXPECT_EQ(call("simulatePaste"), MethodResult::success(false));
  EXPECT_TRUE(services.keyboard.posted().isEmpty());
}

TEST_F(NativeChannelHandlerTest, AfterTheWindowIsGoneEveryCallIsNotImplemented) {
  window.reset();
  for (const QString& method : NativeChannelHandler::methodNames()) {
    SCOPED_TRACE(method.toStdString());
    EXPECT_TRUE(call(method).isNotImplemented());
  }
  EXPECT_TRUE(services.calls.isEmpty());
}

TEST_F(NativeChannelHandlerTest, MalformedMessageGetsAnErrorAndTheChannelGoesOn) {
  QByteArray reply;
  bool replied = false;
  messenger.applicationEnd().send(kNativeChannelName, QByteArray::fromHex("07ff0000ff00"), [&](const QByteArray& r) {
    reply = r;
    replied = true;
  });
  while (!replied) QCoreApplication::processEvents();
  const MethodResult result = StandardMethodCodec::decodeResult(reply);
  EXPECT_TRUE(result.isError());
  EXPECT_EQ(result.errorCode(), kMalformedCallError);
  EXPECT_TRUE(services.calls.isEmpty());
  services.frontApp = "Firefox";
  EXPECT_EQ(call("getFrontAppName"), MethodResult::success("Firefox"));
}

}  // namespace
}  // namespace quorvane
