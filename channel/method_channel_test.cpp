#include "channel/method_channel.h"
#include "platform/testing/qt_test_environment.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace quorvane {
namespace {

const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QCoreApplication>("method_channel_test"));

class MethodChannelTest : public ::testing::Test {
 protected:
  InProcessMessenger messenger;
  MethodChannel runner{kNativeChannelName, messenger.runnerEnd()};
  MethodChannel app{kNativeChannelName, messenger.applicationEnd()};
};

TEST_F(MethodChannelTest, CallReachesTheOtherEndAndRepliesOnALaterTurn) {
  MethodCall seen;
  runner.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodResult> {
    seen = call;
    co_return MethodResult::success(ChannelList{call.method, call.arguments});
  });
  bool replied = false;
  MethodResult result;
  auto task = app.invokeMethod("launchAtLoginEnable", ChannelMap{{"enable", true}}).then([&](MethodResult r) {
    replied = true;
    result = r;
  });
  EXPECT_FALSE(replied) << "a reply must never arrive inside the call";
  QCoro::waitFor(task);
  EXPECT_TRUE(replied);
  EXPECT_EQ(seen.method, "launchAtLoginEnable");
  EXPECT_EQ(seen.arguments, ChannelValue(ChannelMap{{"enable", true}}));
  EXPECT_EQ(result, MethodResult::success(ChannelList{"launchAtLoginEnable", ChannelMap{{"enable", true}}}));
}

TEST_F(MethodChannelTest, RepliesArriveInTheOrderTheHandlerAnswered) {
  // "slow" answers after "fast" although it was called first.
  runner.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResult> {
    if (call.method == "slow") co_await QCoro::sleepFor(std::chrono::milliseconds(30));
    co_return MethodResult::success(call.method);
  });
  QStringList order;
  auto record = [&](QString method) -> QCoro::Task<void> {
    const MethodResult r = co_await app.invokeMethod(method);
    order << *r.value().toText();
  };
  auto a = record("slow");
  auto b = record("fast");
  auto c = record("second fast");
  QCoro::waitFor(a);
  QCoro::waitFor(b);
  QCoro::waitFor(c);
  EXPECT_EQ(order, QStringList({"fast", "second fast", "slow"}));
}

TEST_F(MethodChannelTest, ResultKindsCrossTheChannel) {
  runner.setMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResult> {
    if (call.method == "fail") co_return MethodResult::error("busy", "try later", 3);
    co_return MethodResult::notImplemented();
  });
  EXPECT_EQ(QCoro::waitFor(app.invokeMethod("fail")), MethodResult::error("busy", "try later", 3));
  EXPECT_TRUE(QCoro::waitFor(app.invokeMethod("other")).isNotImplemented());
}

TEST_F(MethodChannelTest, NoHandlerGivesNotImplemented) {
  EXPECT_TRUE(QCoro::waitFor(app.invokeMethod("getFrontAppName")).isNotImplemented());
  runner.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodResult> { co_return MethodResult::success(1); });
  EXPECT_TRUE(QCoro::waitFor(app.invokeMethod("x")).isSuccess());
  runner.setMethodCallHandler({});
  EXPECT_TRUE(QCoro::waitFor(app.invokeMethod("x")).isNotImplemented());
}

TEST_F(MethodChannelTest, DirectionsAreSeparate) {
  // Each end's handler serves only the calls from the other end.
  runner.setMethodCallHandler(
      [](MethodCall) -> QCoro::Task<MethodResult> { co_return MethodResult::success("runner"); });
  app.setMethodCallHandler([](MethodCall) -> QCoro::Task<MethodResult> { co_return MethodResult::success("app"); });
  EXPECT_EQ(QCoro::waitFor(app.invokeMethod("x")).value(), ChannelValue("runner"));
  EXPECT_EQ(QCoro::waitFor(runner.invokeMethod("edgeTrigger")).value(), ChannelValue("app"));
}

TEST_F(MethodChannelTest, MalformedMessagesGetAnErrorReplyAndNeverReachTheHandler) {
  int calls = 0;
  runner.setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResult> {
    ++calls;
    co_return MethodResult::success();
  });
  for (const QByteArray& bad : {QByteArray(), QByteArray::fromHex("ff"), QByteArray::fromHex("07ff00000010"),
                                QByteArray::fromHex("0301000000"), QByteArray::fromHex("070178")}) {
    SCOPED_TRACE(bad.toHex().toStdString());
    QByteArray reply;
    bool replied = false;
    messenger.applicationEnd().send(kNativeChannelName, bad, [&](const QByteArray& r) {
      reply = r;
      replied = true;
    });
    while (!replied) QCoreApplication::processEvents();
    const MethodResult r = StandardMethodCodec::decodeResult(reply);
    EXPECT_TRUE(r.isError());
    EXPECT_EQ(r.errorCode(), kMalformedCallError);
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(MethodChannelTest, AHandlerThatNeverAnswersGivesNotImplemented) {
  messenger.runnerEnd().setMessageHandler(kNativeChannelName, [](const QByteArray&, BinaryReply) {});
  EXPECT_TRUE(QCoro::waitFor(app.invokeMethod("x")).isNotImplemented());
}

TEST_F(MethodChannelTest, NotifySendsWithoutWaiting) {
  QList<MethodCall> seen;
  app.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodResult> {
    seen << call;
    co_return MethodResult::success();
  });
  runner.notify("edgeTrigger", ChannelMap{{"onRight", true}});
  EXPECT_TRUE(seen.isEmpty());
  while (seen.isEmpty()) QCoreApplication::processEvents();
  EXPECT_EQ(seen.first(), (MethodCall{"edgeTrigger", ChannelMap{{"onRight", true}}}));
}

}  // namespace
}  // namespace quorvane
