/*
 * Keeps named loggers, one process-wide level and one listener, and turns records into text lines.
 * A message passes the level check in Logger::log, becomes a LogRecord and goes to the listener on
 * the calling thread; with no listener set it is dropped. installLogPrinter sets a listener that
 * writes to standard output, and a later setRootListener replaces it. The mutex guards the
 * listener and the logger table, while the level is atomic, so a filtered message costs no lock.
 */
#include "platform/logging.h"

#include <QHash>

#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <mutex>

namespace quorvane {
namespace {

struct Root {
  std::mutex mutex;
  std::atomic<int> level{static_cast<int>(LogLevel::Info)};
  std::function<void(const LogRecord&)> listener;
  QHash<QString, Logger*> loggers;
};

// Built on first use, so loggers also work from static initializers, whatever order those run in.
Root& root() {
  // Never destroyed: loggers may still be used by objects torn down at exit.
  static Root* instance = new Root;
  return *instance;
}

}  // namespace

QString logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::All: return QStringLiteral("ALL");
    case LogLevel::Finest: return QStringLiteral("FINEST");
    case LogLevel::Finer: return QStringLiteral("FINER");
    case LogLevel::Fine: return QStringLiteral("FINE");
    case LogLevel::Config: return QStringLiteral("CONFIG");
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARNING");
    case LogLevel::Severe: return QStringLiteral("SEVERE");
    case LogLevel::Off: return QStringLiteral("OFF");
  }
  // Reached for a number that was cast to LogLevel without matching a named level.
  return QString::number(static_cast<int>(level));
}

Logger& Logger::get(const QString& name) {
  Root& r = root();
  std::lock_guard lock(r.mutex);
  // A new name gets a null slot, filled in place through the reference. Callers receive the Logger
  // itself, not the slot, so their reference survives when the table grows; the loggers are not
  // deleted here.
  Logger*& slot = r.loggers[name];
  if (!slot) slot = new Logger(name);
  return *slot;
}

bool Logger::isLoggable(LogLevel level) const {
  // Off serves as a threshold only, so a message given that level is refused whatever the root
  // level is. Relaxed order is enough because no other data is published through the level.
  return static_cast<int>(level) >= root().level.load(std::memory_order_relaxed) && level != LogLevel::Off;
}

void Logger::log(LogLevel level, const QString& message, const QString& error, const QString& stack) {
  if (!isLoggable(level)) return;
  LogRecord record{level, name_, message, QDateTime::currentDateTime(), error, stack};
  std::function<void(const LogRecord&)> listener;
  {
    // The listener is copied under the lock and called after its release. Called under the lock, a
    // listener that logs or sets a new listener would block on the mutex its own thread holds. The
    // copy also means that a replaced listener may still finish a call that was already under way.
    std::lock_guard lock(root().mutex);
    listener = root().listener;
  }
  if (listener) listener(record);
}

void Logger::severe(const QString& m, const QString& e, const QString& s) { log(LogLevel::Severe, m, e, s); }
void Logger::warning(const QString& m, const QString& e, const QString& s) { log(LogLevel::Warning, m, e, s); }
void Logger::info(const QString& m, const QString& e, const QString& s) { log(LogLevel::Info, m, e, s); }
void Logger::config(const QString& m, const QString& e, const QString& s) { log(LogLevel::Config, m, e, s); }
void Logger::fine(const QString& m, const QString& e, const QString& s) { log(LogLevel::Fine, m, e, s); }

void setRootLevel(LogLevel level) { root().level.store(static_cast<int>(level), std::memory_order_relaxed); }

LogLevel rootLevel() { return static_cast<LogLevel>(root().level.load(std::memory_order_relaxed)); }

// An empty function switches listening off.
void setRootListener(std::function<void(const LogRecord&)> listener) {
  std::lock_guard lock(root().mutex);
  root().listener = std::move(listener);
}

QString formatLogRecord(const LogRecord& record) {
  QString line = record.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  line += QLatin1Char(' ');
  // "[WARNING]" is 9 characters long and the widest of the named levels, so "[INFO]" gets three
  // spaces in front and the columns line up.
  line += (QLatin1Char('[') + logLevelName(record.level) + QLatin1Char(']')).rightJustified(9, QLatin1Char(' '));
  line += QStringLiteral(" [") + record.loggerName + QStringLiteral("] ") + record.message;
  if (!record.error.isEmpty()) line += QLatin1Char('\n') + record.error;
  if (!record.stackTrace.isEmpty()) line += QLatin1Char('\n') + record.stackTrace;
  return line;
}

bool writeLogLine(int fd, const QString& line) {
  const QByteArray bytes = line.toUtf8() + '\n';
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    // A write may take only part of the data: if 60 of 100 bytes go out, the next round starts at
    // byte 60 with 40 left.
    const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
    if (n < 0) {
      // Interrupted before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;  // EPIPE, EBADF, ENOSPC...: the log is not worth dying for
    }
    data += n;
    left -= n;
  }
  return true;
}

void installLogPrinter() {
  // By default, writing to a pipe whose reader is gone ends the process. With the signal ignored,
  // write fails with EPIPE and writeLogLine returns false. The setting holds for the whole
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  setRootListener([](const LogRecord& record) { writeLogLine(STDOUT_FILENO, formatLogRecord(record)); });
}

// Rethrowing is how the exception behind the pointer is reached; the pointer must not be null.
// Anything not derived from std::exception has no text to ask for and gets the fixed one.
QString errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace quorvane
