#pragma once

#include "platform/logging.h"

#include <QStringList>

namespace quorvane {

// "-v" or "--verbose" as a whole argument logs everything; anything else
// (including "-verbose") logs Info and above.
LogLevel logLevelForArguments(const QStringList& arguments);

// False when the program was launched at login ("/startup" or "-startup" as
// a whole argument): the panel then stays hidden.
bool startVisibleForArguments(const QStringList& arguments);

}  // namespace quorvane
