#pragma once

#include "platform/logging.h"

namespace quorvane {

// The language layer's logger. Messages are plain English.
inline Logger& i18nLog() { return Logger::get(QStringLiteral("AppLocale")); }

}  // namespace quorvane
