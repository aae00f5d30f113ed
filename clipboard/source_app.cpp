/*
 * Asks the runner over the method channel and turns an unsuccessful reply into an absent name, not
 * an error.
 */
#include "clipboard/source_app.h"

namespace quorvane {

QCoro::Task<std::optional<QString>> frontAppNameFromRunner(const MethodChannel& channel) {
  QCoro::Task<MethodResult> asking = channel.invokeMethod(QStringLiteral("getFrontAppName"));
  const MethodResult reply = co_await asking;
  if (!reply.isSuccess()) co_return std::nullopt;
  co_return reply.value().toText();
}

}  // namespace quorvane
