#include "clipboard/source_app.h"

namespace quorvane {

QCoro::Task<std::optional<QString>> frontAppNameFromRunner(const MethodChannel& channel) {
  const MethodResult reply = co_await channel.invokeMethod(QStringLiteral("getFrontAppName"));
  if (!reply.isSuccess()) co_return std::nullopt;
  co_return reply.value().toText();
}

}  // namespace quorvane
