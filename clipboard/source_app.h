#pragma once

#include "channel/method_channel.h"

#include <optional>

namespace quorvane {

// The application in front, asked of the runner ("getFrontAppName"). A
// null reply, an error or no answer all mean: no application name.
QCoro::Task<std::optional<QString>> frontAppNameFromRunner(const MethodChannel& channel);

}  // namespace quorvane
