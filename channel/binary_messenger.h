#pragma once

// The byte transport under the method channels. Each side of the process
// (the runner and the application library) holds one end; bytes sent on a
// named channel at one end reach the handler of that name at the other.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace quorvane {

// Receives the reply bytes of one message; an empty reply means the other
// side has no handler for the message.
using BinaryReplyCallback = std::function<void(const QByteArray& reply)>;

// The way a handler answers one message, exactly once. Copies share one
// answer: the first call sends, later calls are ignored. When the last copy
// goes away unanswered the sender gets the empty reply, so no caller waits
// for ever.
class BinaryReply {
 public:
  BinaryReply() = default;
  explicit BinaryReply(std::function<void(const QByteArray&)> deliver);

  void operator()(const QByteArray& reply) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// One end of the transport.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // Sends `message` to the other end's handler for `channel`. The reply,
  // when `onReply` is given, arrives on a later turn of the event loop, never
  // inside this call; replies arrive in the order the handlers answered.
  virtual void send(const QString& channel, const QByteArray& message, BinaryReplyCallback onReply = {}) = 0;

  // Installs the one handler for `channel` at this end, replacing any
  // earlier one; an empty handler removes it.
  virtual void setMessageHandler(const QString& channel, BinaryMessageHandler handler) = 0;
};

// Both ends of the transport inside one process, on one event loop. The
// runner owns it and lends the application library its end. Messages are
// handed to the handler on a later turn of the event loop, in the order
// they were sent, so a sender is never re-entered from its own send().
// Work queued for a messenger that has been destroyed is dropped.
class InProcessMessenger : public QObject {
  Q_OBJECT
 public:
  explicit InProcessMessenger(QObject* parent = nullptr);
  ~InProcessMessenger() override;

  BinaryMessenger& runnerEnd();
  BinaryMessenger& applicationEnd();

 private:
  class End;
  std::unique_ptr<End> runner_;
  std::unique_ptr<End> application_;
};

}  // namespace quorvane
