#include "runner/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>
#include <cstring>

namespace quorvane {

QString SingleInstance::defaultSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/quorvane.socket");
  return QDir::tempPath() + QStringLiteral("/quorvane-%1.socket").arg(::getuid());
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent, Clock& clock)
    : QObject(parent), socketPath_(std::move(socketPath)), clock_(clock) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunningInstanceToReopen(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kReopenRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  QByteArray answer;
  while (answer.size() < static_cast<qsizetype>(std::strlen(kReopenAnswer)) && socket.waitForReadyRead(timeoutMs)) {
    answer += socket.readAll();
  }
  return answer == kReopenAnswer;
}

bool SingleInstance::listen() {
  if (server_ != nullptr) return true;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath_)) {
    // Left behind by an instance that ended without closing it: nobody
    // answered askRunningInstanceToReopen, so it is ours to replace.
    QLocalServer::removeServer(socketPath_);
    if (!server_->listen(socketPath_)) {
      delete server_;
      server_ = nullptr;
      return false;
    }
  }
  QFile::setPermissions(socketPath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
  return true;
}

void SingleInstance::onNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    clock_.runLater(kRequestTimeoutMs, [socket = QPointer<QLocalSocket>(socket)] {
      if (socket) socket->abort();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      const qsizetype want = static_cast<qsizetype>(std::strlen(kReopenRequest));
      QByteArray request = socket->property("request").toByteArray();
      request += socket->read(want - request.size());
      if (!QByteArray(kReopenRequest).startsWith(request)) {
        socket->abort();  // not ours to understand
        return;
      }
      if (request.size() < want) {
        socket->setProperty("request", request);
        return;
      }
      socket->write(kReopenAnswer);
      socket->flush();
      socket->disconnectFromServer();
      Q_EMIT reopenRequested();
    });
  }
}

}  // namespace quorvane
