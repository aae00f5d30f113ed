/*
 * Starts a child process and polls its state from the event loop.
 */
#include "platform/testing/run_program.h"

#include "platform/testing/spin_until.h"

#include <QProcess>

namespace quorvane {

QByteArray runProgram(const QString& program, const QStringList& arguments, const QByteArray& input) {
  QProcess process;
  process.start(program, arguments);
  if (!input.isNull()) {
    process.write(input);
    // Signals end of input; a program that reads to the end waits for it.
    process.closeWriteChannel();
  }
  spinUntil([&] { return process.state() == QProcess::NotRunning; });
  return process.readAllStandardOutput();
}

}  // namespace quorvane
