#pragma once

// A named channel of method calls over one end of a binary messenger.

#include "channel/binary_messenger.h"
#include "channel/standard_codec.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvane {

// The channel that joins the application library and the runner.
inline constexpr auto kNativeChannelName = "quorvane/macos";

class MethodChannel {
 public:
  // The messenger end must outlive the channel and every call in flight.
  MethodChannel(QString name, BinaryMessenger& messenger);

  const QString& name() const { return name_; }

  // Calls `method` on the other side and resumes with its reply on a later
  // turn of the event loop. Never throws: a reply that cannot be decoded is
  // an error result with the code kMalformedReplyError, a side without a
  // handler gives not-implemented.
  QCoro::Task<MethodResult> invokeMethod(QString method, ChannelValue arguments = {}) const;

  // Sends a call whose reply nobody waits for.
  void notify(const QString& method, const ChannelValue& arguments = {}) const;

  // Handles the calls arriving from the other side; each call's task is
  // awaited and its result sent back as that call's one reply. A message that
  // is no method call is answered with an error (kMalformedCallError) without
  // reaching the handler. An empty handler removes it, and calls then get
  // not-implemented.
  using CallHandler = std::function<QCoro::Task<MethodResult>(MethodCall call)>;
  void setMethodCallHandler(CallHandler handler);

 private:
  QString name_;
  BinaryMessenger* messenger_;
};

}  // namespace quorvane
