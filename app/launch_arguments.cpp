#include "app/launch_arguments.h"

namespace quorvane {

LogLevel logLevelForArguments(const QStringList& arguments) {
  const bool verbose = arguments.contains(QStringLiteral("-v")) || arguments.contains(QStringLiteral("--verbose"));
  return verbose ? LogLevel::All : LogLevel::Info;
}

bool startVisibleForArguments(const QStringList& arguments) {
  return !(arguments.contains(QStringLiteral("/startup")) || arguments.contains(QStringLiteral("-startup")));
}

}  // namespace quorvane
