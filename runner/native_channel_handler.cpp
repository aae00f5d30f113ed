#include "runner/native_channel_handler.h"

#include <array>
#include <functional>

namespace quorvane {

namespace {

struct Row {
  const char* name;
  std::function<QCoro::Task<MethodResult>(NativeServices&, EdgeMonitorControl*, const ChannelValue&)> work;
};

QCoro::Task<MethodResult> ready(MethodResult result) { co_return result; }

const std::array<Row, 15>& table() {
  static const std::array<Row, 15> rows{{
      {"getFrontWindowId",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) {
         return ready(MethodResult::success(s.frontWindowNumber().value_or(0)));
       }},
      {"getFrontAppName",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) {
         const std::optional<QString> name = s.frontAppName();
         return ready(MethodResult::success(name ? ChannelValue(*name) : ChannelValue()));
       }},
      {"isCaptureAllowed", [](NativeServices& s, EdgeMonitorControl*,
                              const ChannelValue&) { return ready(MethodResult::success(s.isCaptureAllowed())); }},
      {"requestCaptureAccess",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) {
         return ready(MethodResult::success(s.requestCaptureAccess()));
       }},
      {"openCapturePrefs",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) {
         s.openCapturePrefs();
         return ready(MethodResult::success(true));
       }},
      {"hasAccessibilityPermission",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) {
         return ready(MethodResult::success(s.hasAccessibilityPermission()));
       }},
      {"requestAccessibilityPermission",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) {
         return ready(MethodResult::success(s.requestAccessibilityPermission()));
       }},
      {"openAccessibilityPrefs",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) {
         s.openAccessibilityPrefs();
         return ready(MethodResult::success(true));
       }},
      {"wakeScreen", [](NativeServices& s, EdgeMonitorControl*,
                        const ChannelValue&) { return ready(MethodResult::success(s.wakeScreen())); }},
      {"copyImage",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue& arguments) {
         // Without a text path there is no image to copy.
         const ChannelMap* map = arguments.toMap();
         const std::optional<QString> path = map ? map->value("imagePath").toText() : std::nullopt;
         return ready(MethodResult::success(path ? s.copyImage(*path) : false));
       }},
      {"simulatePaste",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) -> QCoro::Task<MethodResult> {
         QCoro::Task<bool> pasting = s.simulatePaste();
         const bool posted = co_await pasting;
         co_return MethodResult::success(posted);
       }},
      {"launchAtLoginIsEnabled",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue&) {
         return ready(MethodResult::success(s.launchAtLoginIsEnabled()));
       }},
      {"launchAtLoginEnable",
       [](NativeServices& s, EdgeMonitorControl*, const ChannelValue& arguments) {
         // Without a map holding a Boolean "enable" nothing changes.
         const ChannelMap* map = arguments.toMap();
         if (const std::optional<bool> enable = map ? map->value("enable").toBool() : std::nullopt)
           s.setLaunchAtLogin(*enable);
         return ready(MethodResult::success());
       }},
      {"startEdgeMonitor",
       [](NativeServices&, EdgeMonitorControl* edge, const ChannelValue& arguments) {
         return ready(MethodResult::success(edge ? edge->startEdgeMonitor(arguments.toMap()) : false));
       }},
      {"stopEdgeMonitor",
       [](NativeServices&, EdgeMonitorControl* edge, const ChannelValue&) {
         if (edge) edge->stopEdgeMonitor();
         return ready(MethodResult::success(true));
       }},
  }};
  return rows;
}

}  // namespace

NativeChannelHandler::NativeChannelHandler(QObject* window, NativeServices& services, EdgeMonitorControl* edgeMonitor)
    : window_(window), services_(services), edgeMonitor_(edgeMonitor) {}

QStringList NativeChannelHandler::methodNames() {
  QStringList names;
  for (const Row& row : table()) names << QString::fromLatin1(row.name);
  return names;
}

QCoro::Task<MethodResult> NativeChannelHandler::handle(MethodCall call) {
  if (!window_) co_return MethodResult::notImplemented();
  for (const Row& row : table()) {
    if (call.method != QLatin1String(row.name)) continue;
    QCoro::Task<MethodResult> work = row.work(services_, edgeMonitor_, call.arguments);
    co_return co_await work;
  }
  co_return MethodResult::notImplemented();
}

void NativeChannelHandler::install(MethodChannel& channel) {
  channel.setMethodCallHandler([this](MethodCall call) { return handle(std::move(call)); });
}

}  // namespace quorvane
