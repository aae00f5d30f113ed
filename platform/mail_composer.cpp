/*
 * Hands a mail draft to the xdg-email program as an argument list and tells the caller about a
 * failure through a callback. compose() looks the program up, starts it and keeps its QProcess in
 * a process-wide set until a failed start or an exit is signalled. Both signal handlers finish
 * with the same clean-up, so reports and clean-up depend on a running event loop.
 */
#include "platform/mail_composer.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace quorvane {

namespace {

// The xdg-email processes still running. Never destroyed: one still running
// when Quorvane quits must not be killed with its QProcess (the user may be
// writing the mail).
QSet<QProcess*>& running() {
  static auto* processes = new QSet<QProcess*>;
  return *processes;
}

// xdg-email's documented exit codes.
QString exitReason(int code) {
  switch (code) {
    case 1: return QStringLiteral("xdg-email refused its arguments");
    case 2: return QStringLiteral("a file to attach does not exist");
    case 3: return QStringLiteral("no mail program was found");
    case 4: return QStringLiteral("the mail program could not be opened");
    case 5: return QStringLiteral("a file to attach cannot be read");
    default: return QStringLiteral("xdg-email ended with exit code %1").arg(code);
  }
}

QString failure(const QString& reason) { return QStringLiteral("Sharing failed: ") + reason; }

}  // namespace

QStringList xdgEmailArguments(const MailDraft& draft) {
  QStringList arguments{QStringLiteral("--utf8")};
  if (!draft.body.isEmpty()) arguments << QStringLiteral("--body") << draft.body;
  for (const QString& path : draft.attachments) arguments << QStringLiteral("--attach") << path;
  return arguments;
}

void XdgEmailComposer::compose(const MailDraft& draft, std::function<void(const QString& reason)> failed) {
  // Holds its own copy of the callback, since it runs after compose() has returned; an empty
  // callback drops the report.
  auto report = [failed](const QString& reason) {
    if (failed) failed(failure(reason));
  };
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (program.isEmpty()) {
    QTimer::singleShot(0, [report] { report(QStringLiteral("xdg-email is not installed (package xdg-utils)")); });
    return;
  }

  auto* process = new QProcess;
  running().insert(process);
  process->setProgram(program);
  process->setArguments(xdgEmailArguments(draft));
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Runs in the child between fork and exec, where just async-signal-safe calls such as setsid()
  // are allowed.
  process->setChildProcessModifier([] { ::setsid(); });
  auto done = [process] {
    running().remove(process);
    // Deferred because this runs inside a signal of the same object.
    process->deleteLater();
  };
  QObject::connect(process, &QProcess::errorOccurred, process, [process, report, done](QProcess::ProcessError error) {
    // After a failed start finished() does not follow, so this handler cleans up. A crash raises
    // both signals and is left to finished(), or it would be reported twice.
    if (error != QProcess::FailedToStart) return;
    report(process->errorString());
    done();
  });
  QObject::connect(process, &QProcess::finished, process, [report, done](int code, QProcess::ExitStatus status) {
    if (status == QProcess::CrashExit)
      report(QStringLiteral("xdg-email stopped unexpectedly"));
    else if (code != 0)
      report(exitReason(code));
    done();
  });
  process->start();
}

}  // namespace quorvane
