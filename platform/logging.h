#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>

namespace quorvane {

// Levels of the log; a record is passed on when its level is at least the
// root level. The numbers are the ones the command line switches set.
enum class LogLevel : int {
  All = 0,
  Finest = 300,
  Finer = 400,
  Fine = 500,
  Config = 700,
  Info = 800,
  Warning = 900,
  Severe = 1000,
  Off = 2000,
};

// The upper-case name printed in a log line ("INFO", "WARNING", ...).
QString logLevelName(LogLevel level);

struct LogRecord {
  LogLevel level = LogLevel::Info;
  QString loggerName;
  QString message;
  QDateTime time;
  QString error;       // empty when the record carries no error
  QString stackTrace;  // empty when the record carries no stack trace
};

// A named logger, one per service. Every logger follows the root level and
// hands its records to the one root listener; loggers live for the whole
// process, so a reference from get() never dangles.
class Logger {
 public:
  static Logger& get(const QString& name);

  const QString& name() const { return name_; }
  bool isLoggable(LogLevel level) const;

  void log(LogLevel level, const QString& message, const QString& error = {}, const QString& stack = {});
  void severe(const QString& message, const QString& error = {}, const QString& stack = {});
  void warning(const QString& message, const QString& error = {}, const QString& stack = {});
  void info(const QString& message, const QString& error = {}, const QString& stack = {});
  void config(const QString& message, const QString& error = {}, const QString& stack = {});
  void fine(const QString& message, const QString& error = {}, const QString& stack = {});

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

 private:
  explicit Logger(QString name) : name_(std::move(name)) {}
  QString name_;
};

// The root level applies to every logger. It starts at Info.
void setRootLevel(LogLevel level);
LogLevel rootLevel();

// The one listener that receives every loggable record; an empty function
// drops records. The listener is called on the logging thread, in order.
void setRootListener(std::function<void(const LogRecord&)> listener);

// One record as printed: local time to the millisecond, a space, the
// bracketed level right-aligned in 9 characters, " [", the logger name,
// "] ", the message; then the error and the stack trace on lines of their
// own when present. No line end after the last line.
QString formatLogRecord(const LogRecord& record);

// Writes text and a line end to the file descriptor, whole or as far as the
// descriptor takes it. A closed or broken descriptor (EPIPE, EBADF) is not
// an error for the program: the line is dropped. Returns whether the whole
// line was written.
bool writeLogLine(int fd, const QString& line);

// Makes the root listener print every record to standard output. Also
// ignores SIGPIPE, so that a reader closing the pipe cannot end the process.
void installLogPrinter();

// The text of a caught exception for a log line or an outcome: its what(),
// or "unknown error" for anything that is not a std::exception.
QString errorText(std::exception_ptr error);

}  // namespace quorvane
