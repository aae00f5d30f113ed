/*
 * Carries messages between two ends that share one owner object, using that object's event queue
 * for both directions. A send posts a call that looks up the handler in the peer's table and runs
 * it with a reply object; answering posts a second call that runs the sender's callback. Copies of
 * a reply share one state, which holds the answered flag and delivers an empty reply if it is
 * destroyed unanswered.
 */
#include "channel/binary_messenger.h"

#include <QHash>
#include <QMetaObject>

namespace quorvane {

struct BinaryReply::State {
  std::function<void(const QByteArray&)> deliver;
  bool answered = false;

  ~State() {
    if (!answered && deliver) deliver(QByteArray());
  }
};

BinaryReply::BinaryReply(std::function<void(const QByteArray&)> deliver) : state_(std::make_shared<State>()) {
  state_->deliver = std::move(deliver);
}

void BinaryReply::operator()(const QByteArray& reply) const {
  // A default-constructed reply has no state, so calling it does nothing.
  if (!state_ || state_->answered) return;
  // Set before delivering, so a nested call from inside deliver is ignored too.
  state_->answered = true;
  if (state_->deliver) state_->deliver(reply);
}

bool BinaryReply::answered() const { return state_ && state_->answered; }

class InProcessMessenger::End : public BinaryMessenger {
 public:
  End(InProcessMessenger* owner) : owner_(owner) {}

  void connectTo(End* peer) { peer_ = peer; }

  void send(const QString& channel, const QByteArray& message, BinaryReplyCallback onReply) override {
    // A handler may keep its reply after the messenger is gone; the guarded pointer then turns the
    // answer into a no-op.
    QPointer<InProcessMessenger> owner(owner_);
    End* peer = peer_;
    QMetaObject::invokeMethod(
        owner_,
        [owner, peer, channel, message, onReply] {
          // The answer is posted as well, so it reaches the sender on a turn
          // of its own, after everything the handler did.
          BinaryReply reply([owner, onReply](const QByteArray& bytes) {
            if (!onReply || !owner) return;
            QMetaObject::invokeMethod(
                owner.data(), [onReply, bytes] { onReply(bytes); }, Qt::QueuedConnection);
          });
          // Looked up on delivery, not in send(), so a handler installed between the two still
          // gets the message.
          const auto it = peer->handlers_.constFind(channel);
          if (it == peer->handlers_.constEnd()) {
            reply(QByteArray());
            return;
          }
          // A copy, so a handler that replaces itself keeps running safely.
          const BinaryMessageHandler handler = it.value();
          handler(message, reply);
        },
        Qt::QueuedConnection);
  }

  void setMessageHandler(const QString& channel, BinaryMessageHandler handler) override {
    if (handler)
      handlers_.insert(channel, std::move(handler));
    else
      handlers_.remove(channel);
  }

 private:
  InProcessMessenger* owner_;
  End* peer_ = nullptr;
  QHash<QString, BinaryMessageHandler> handlers_;
};

InProcessMessenger::InProcessMessenger(QObject* parent)
    : QObject(parent), runner_(std::make_unique<End>(this)), application_(std::make_unique<End>(this)) {
  runner_->connectTo(application_.get());
  application_->connectTo(runner_.get());
}

InProcessMessenger::~InProcessMessenger() = default;

BinaryMessenger& InProcessMessenger::runnerEnd() { return *runner_; }

BinaryMessenger& InProcessMessenger::applicationEnd() { return *application_; }

}  // namespace quorvane
