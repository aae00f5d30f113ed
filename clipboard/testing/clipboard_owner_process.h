#pragma once

// An application in another process that copies the given targets: starts
// qv_clipboard_owner (its path in QV_CLIPBOARD_OWNER_PATH, defined by the
// test target) and waits until it owns the CLIPBOARD selection or ends.

#include "platform/testing/spin_until.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>

namespace quorvane {

class ClipboardOwner {
 public:
  // `options` go before the targets, e.g. {"--class", "QvWriter"}.
  explicit ClipboardOwner(const std::map<QString, QByteArray>& targets, const QStringList& options = {}) {
    static int serial = 0;
    QStringList args = options;
    for (const auto& [target, bytes] : targets) {
      const QString path = QDir(qEnvironmentVariable("QV_TEST_ROOT")).filePath(QString("target-%1").arg(++serial));
      QFile file(path);
      file.open(QIODevice::WriteOnly);
      file.write(bytes);
      file.close();
      args << target + "=" + path;
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QV_CLIPBOARD_OWNER_PATH, args);
    spinUntil([&] {
      output_ += QString::fromUtf8(process_.readAllStandardOutput());
      return output_.contains("owned") || process_.state() == QProcess::NotRunning;
    });
  }
  ~ClipboardOwner() {
    process_.terminate();
    process_.waitForFinished(5000);
  }
  ClipboardOwner(const ClipboardOwner&) = delete;
  ClipboardOwner& operator=(const ClipboardOwner&) = delete;

  bool owns() const { return output_.contains("owned"); }

 private:
  QProcess process_;
  QString output_;
};

}  // namespace quorvane
