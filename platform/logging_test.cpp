/*
 * Checks log lines on their way from record to descriptor: the exact text a record formats to, the
 * filtering by root level, and writes to a pipe that has a reader or has lost it. The logger tests
 * swap the process-wide listener for one that collects records in the fixture, and the fixture
 * puts level and listener back after each test. The printer test points standard output at a
 * broken pipe, then closes it, and restores it before it ends.
 */
#include "platform/logging.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <vector>

namespace quorvane {
namespace {

// The fixed time has one-digit parts and 42 milliseconds, so zero padding shows in the expected
// text. A QDateTime built without a zone is local time, so that text holds wherever the test runs.
LogRecord recordAt(LogLevel level, const QString& name, const QString& message, const QString& error = {},
                   const QString& stack = {}) {
  return LogRecord{level, name, message, QDateTime(QDate(2026, 12, 31), QTime(9, 5, 7, 42)), error, stack};
}

TEST(LogLineFormat, MatchesToTheCharacter) {
  struct Case {
    LogRecord record;
    const char* line;
  };
  const std::vector<Case> cases = {
      // WARNING fills the 9-wide tag exactly; INFO gets three spaces on its left.
      {recordAt(LogLevel::Warning, "Init", "Initializing tray failed: no tray"),
       "2026-12-31 09:05:07.042 [WARNING] [Init] Initializing tray failed: no tray"},
      {recordAt(LogLevel::Info, "PersistenceService", "Opened history"),
       "2026-12-31 09:05:07.042    [INFO] [PersistenceService] Opened history"},
      {recordAt(LogLevel::Severe, "Init", "x"), "2026-12-31 09:05:07.042  [SEVERE] [Init] x"},
      {recordAt(LogLevel::Fine, "TrayHelper", ""), "2026-12-31 09:05:07.042    [FINE] [TrayHelper] "},
      // The error and the stack trace each take a line of their own.
      {recordAt(LogLevel::Warning, "PersistenceService", "Failed to compact Pellik history box: ", "PellikError: bad",
                "#0 compact\n#1 main"),
       "2026-12-31 09:05:07.042 [WARNING] [PersistenceService] Failed to compact Pellik history box: \n"
       "PellikError: bad\n#0 compact\n#1 main"},
      {recordAt(LogLevel::Info, "Init", "only a stack", {}, "#0 here"),
       "2026-12-31 09:05:07.042    [INFO] [Init] only a stack\n#0 here"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatLogRecord(c.record).toStdString(), c.line);
}

TEST(LogLineFormat, TimeIsPrintedInLocalTime) {
  const QDateTime utc(QDate(2026, 6, 1), QTime(12, 0, 0, 5), Qt::UTC);
  LogRecord record = recordAt(LogLevel::Info, "Init", "m");
  record.time = utc;
  // Computed, because the offset depends on the machine: two hours ahead of UTC the line starts
  // with 14:00:00.005.
  const QString expected = utc.toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz") + "    [INFO] [Init] m";
  EXPECT_EQ(formatLogRecord(record), expected);
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setRootListener([this](const LogRecord& r) { records.push_back(r); });
  }
  void TearDown() override {
    // The listener captured this fixture; left in place, it would append later records to a
    // destroyed vector.
    setRootListener({});
    // The level test ends with the root at Off, which would silence the tests after it.
    setRootLevel(LogLevel::Info);
  }
  std::vector<LogRecord> records;
};

TEST_F(LoggerTest, RootLevelDecidesWhatReachesTheListener) {
  struct Case {
    LogLevel root;
    LogLevel level;
    bool passes;
  };
  // The numbers decide: Config 700 is below a root of Info 800 and is dropped, 800 against 800
  // passes, and Off 2000 lies above even Severe 1000.
  const std::vector<Case> cases = {
      {LogLevel::Info, LogLevel::Fine, false},    {LogLevel::Info, LogLevel::Config, false},
      {LogLevel::Info, LogLevel::Info, true},     {LogLevel::Info, LogLevel::Warning, true},
      {LogLevel::All, LogLevel::Finest, true},    {LogLevel::All, LogLevel::Fine, true},
      {LogLevel::Warning, LogLevel::Info, false}, {LogLevel::Off, LogLevel::Severe, false},
  };
  Logger& logger = Logger::get("HotkeyHelper");
  for (const Case& c : cases) {
    // Records pile up in the fixture, so without this the counts would run on from case to case.
    records.clear();
    setRootLevel(c.root);
    logger.log(c.level, "m");
    EXPECT_EQ(records.size(), c.passes ? 1u : 0u) << static_cast<int>(c.root) << " " << static_cast<int>(c.level);
    EXPECT_EQ(logger.isLoggable(c.level), c.passes);
  }
}

TEST_F(LoggerTest, RecordCarriesNameMessageErrorStackAndTime) {
  const QDateTime before = QDateTime::currentDateTime();
  Logger::get("WindowWatcher").warning("Failed to hide", "boom", "#0 hide");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, LogLevel::Warning);
  EXPECT_EQ(records[0].loggerName, "WindowWatcher");
  EXPECT_EQ(records[0].message, "Failed to hide");
  EXPECT_EQ(records[0].error, "boom");
  EXPECT_EQ(records[0].stackTrace, "#0 hide");
  // Both times can fall in the same millisecond, hence not strictly later.
  EXPECT_GE(records[0].time, before);
  EXPECT_EQ(&Logger::get("WindowWatcher"), &Logger::get("WindowWatcher"));
}

// A log reader that went away (closed pipe, closed descriptor) must not end
// the program: writes fail quietly instead of raising SIGPIPE.
TEST(LogPrinter, ClosedStandardOutputDoesNotKillTheProcess) {
  // Has to come before the broken pipe: by default SIGPIPE would end the test process at the first
  // write.
  installLogPrinter();
  // Keeps the real standard output reachable, so that it can be put back below.
  const int savedStdout = ::dup(STDOUT_FILENO);
  ASSERT_GE(savedStdout, 0);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // no reader any more
  ASSERT_GE(::dup2(fds[1], STDOUT_FILENO), 0);
  ::close(fds[1]);
  EXPECT_FALSE(writeLogLine(STDOUT_FILENO, "into a broken pipe"));
  Logger::get("Init").warning("still alive after a broken pipe");

  ::close(STDOUT_FILENO);
  EXPECT_FALSE(writeLogLine(STDOUT_FILENO, "into a closed descriptor"));
  Logger::get("Init").warning("still alive after a closed descriptor");

  ASSERT_GE(::dup2(savedStdout, STDOUT_FILENO), 0);
  ::close(savedStdout);
  setRootListener({});
}

TEST(LogPrinter, WritesWholeLineWithLineEnd) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The short line fits in the pipe's buffer, so the write does not wait for the read further
  // down.
  EXPECT_TRUE(writeLogLine(fds[1], QString::fromUtf8("Zwischenablage \xc3\xa4")));
  ::close(fds[1]);
  char buffer[64] = {};
  const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
  ::close(fds[0]);
  // A failed read gives -1, which as a string length would turn into a huge number.
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "Zwischenablage \xc3\xa4\n");
}

}  // namespace
}  // namespace quorvane
