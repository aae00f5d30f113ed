/*
 * Runs a dbus-daemon of its own on a socket in its own directory and stops it at the end. If the
 * configuration cannot be written or the daemon does not start, address_ stays empty, which a test
 * can check.
 */
#include "platform/testing/private_bus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace quorvane {

PrivateBus::PrivateBus() : dir_(qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/bus-XXXXXX") {
  const QString config = dir_.path() + "/bus.conf";
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return;
  // The policy lets a client own any name, so that a test can claim org.freedesktop.login1.
  file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                 .arg(dir_.path())
                 .toUtf8());
  file.close();
  // --nofork keeps the daemon as the direct child, so that terminate() and kill() reach it.
  daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted(10000)) return;
  const QDeadlineTimer deadline(10000);
  QByteArray line;
  // The address may arrive in pieces, so output is gathered up to the newline, for about ten
  // seconds at most.
  while (!line.contains('\n') && !deadline.hasExpired()) {
    daemon_.waitForReadyRead(100);
    line += daemon_.readAllStandardOutput();
  }
  address_ = QString::fromUtf8(line).trimmed();
}

PrivateBus::~PrivateBus() {
  if (daemon_.state() == QProcess::NotRunning) return;
  daemon_.terminate();
  if (!daemon_.waitForFinished(5000)) daemon_.kill();
}

}  // namespace quorvane
