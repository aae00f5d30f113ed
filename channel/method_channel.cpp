#include "channel/method_channel.h"

#include <coroutine>
#include <memory>

namespace quorvane {

namespace {

// Suspends the calling coroutine until the messenger delivers the reply.
// The messenger never replies inside send(), so resuming from the reply
// callback never re-enters await_suspend.
class ReplyAwaiter {
 public:
  ReplyAwaiter(BinaryMessenger& messenger, QString channel, QByteArray message)
      : messenger_(messenger), channel_(std::move(channel)), message_(std::move(message)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> waiting) {
    auto state = state_;
    state->waiting = waiting;
    messenger_.send(channel_, message_, [state](const QByteArray& reply) {
      state->reply = reply;
      state->waiting.resume();
    });
  }

  QByteArray await_resume() const { return state_->reply; }

 private:
  struct State {
    std::coroutine_handle<> waiting;
    QByteArray reply;
  };
  BinaryMessenger& messenger_;
  QString channel_;
  QByteArray message_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

QCoro::Task<void> answer(MethodChannel::CallHandler handler, MethodCall call, BinaryReply reply) {
  QCoro::Task<MethodResult> handling = handler(std::move(call));
  const MethodResult result = co_await handling;
  reply(StandardMethodCodec::encodeResult(result));
}

}  // namespace

MethodChannel::MethodChannel(QString name, BinaryMessenger& messenger)
    : name_(std::move(name)), messenger_(&messenger) {}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, ChannelValue arguments) const {
  const QByteArray message = StandardMethodCodec::encodeMethodCall({std::move(method), std::move(arguments)});
  // A named awaiter: the compiler this project builds with destroys
  // non-trivial temporaries of a co_await expression twice.
  ReplyAwaiter awaiter(*messenger_, name_, message);
  const QByteArray reply = co_await awaiter;
  co_return StandardMethodCodec::decodeResult(reply);
}

void MethodChannel::notify(const QString& method, const ChannelValue& arguments) const {
  messenger_->send(name_, StandardMethodCodec::encodeMethodCall({method, arguments}));
}

void MethodChannel::setMethodCallHandler(CallHandler handler) {
  if (!handler) {
    messenger_->setMessageHandler(name_, {});
    return;
  }
  messenger_->setMessageHandler(name_, [handler](const QByteArray& message, BinaryReply reply) {
    Decoded<MethodCall> call = StandardMethodCodec::decodeMethodCall(message);
    if (!call.ok()) {
      reply(StandardMethodCodec::encodeResult(MethodResult::error(kMalformedCallError, call.error)));
      return;
    }
    // The task runs on by itself; the reply goes out when it finishes.
    answer(handler, std::move(*call.value), std::move(reply));
  });
}

}  // namespace quorvane
