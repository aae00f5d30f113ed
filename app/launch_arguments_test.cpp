#include "app/launch_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

TEST(LaunchArguments, VerbositySwitches) {
  struct Case {
    QStringList arguments;
    LogLevel level;
  };
  const std::vector<Case> cases = {
      {{"--verbose"}, LogLevel::All}, {{"-v"}, LogLevel::All},   {{"-startup", "-v"}, LogLevel::All},
      {{"-verbose"}, LogLevel::Info}, {{"--v"}, LogLevel::Info}, {{"-V"}, LogLevel::Info},
      {{"-vv"}, LogLevel::Info},      {{" -v"}, LogLevel::Info}, {{}, LogLevel::Info},
  };
  for (const Case& c : cases)
    EXPECT_EQ(logLevelForArguments(c.arguments), c.level) << c.arguments.join(' ').toStdString();
}

TEST(LaunchArguments, LaunchedAtLoginStartsHidden) {
  struct Case {
    QStringList arguments;
    bool visible;
  };
  const std::vector<Case> cases = {
      {{"-startup"}, false}, {{"/startup"}, false}, {{"-v", "/startup"}, false}, {{}, true},     {{"--startup"}, true},
      {{"startup"}, true},   {{"-Startup"}, true},  {{"/startup/"}, true},       {{"-v"}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(startVisibleForArguments(c.arguments), c.visible) << c.arguments.join(' ').toStdString();
}

}  // namespace
}  // namespace quorvane
