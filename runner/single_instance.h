#pragma once

// One Quorvane per user session. The first instance listens on a local
// socket in the user's runtime folder; a later launch sends it the one
// request it knows, "reopen", and ends.

#include "platform/clock.h"

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace quorvane {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The request line and its answer; nothing else is accepted.
  static constexpr const char* kReopenRequest = "reopen\n";
  static constexpr const char* kReopenAnswer = "ok\n";

  // $XDG_RUNTIME_DIR/quorvane.socket, or a per-user name in the temporary
  // folder when there is no runtime folder.
  static QString defaultSocketPath();

  // `clock` times the clients' requests; it must outlive the instance.
  explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr,
                          Clock& clock = systemClock());

  // A client has this long to send its request before it is let go.
  static constexpr int kRequestTimeoutMs = 2000;
  ~SingleInstance() override;

  // True when a running instance took the reopen request; false when
  // none answers (none runs, or a stale socket of one that crashed).
  bool askRunningInstanceToReopen(int timeoutMs = 3000);

  // Starts answering later launches. A stale socket is replaced; the
  // socket is readable and writable by the user alone. False when the
  // socket cannot be made (the program then runs without the guard).
  bool listen();

  const QString& socketPath() const { return socketPath_; }

 Q_SIGNALS:
  void reopenRequested();

 private:
  class Client;
  void onNewConnection();

  QString socketPath_;
  Clock& clock_;
  int listening_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quorvane
