#pragma once

// The standard message encoding of the native channel and the method-call
// encoding built on it. Both sides of the channel encode and decode with it,
// so it is the one place that fixes the bytes.
//
// A value is a type byte followed by its payload, integers and floats
// little-endian. Sizes take one byte below 254; 254 is followed by a 16-bit
// size, 255 by a 32-bit size. Floats and typed number lists are aligned to
// their element size, counted from the start of the message.

#include "channel/channel_value.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvane {

// The result of decoding: a value, or the reason the bytes are not one.
template <typename T>
struct Decoded {
  std::optional<T> value;
  QString error;  // empty when value is set

  bool ok() const { return value.has_value(); }
};

// Encodes and decodes single values.
class StandardMessageCodec {
 public:
  static QByteArray encode(const ChannelValue& value);
  // Decodes one value that must fill `bytes` exactly. Never reads past the
  // end, never trusts a size it cannot back with bytes, and refuses nesting
  // deeper than kMaxDepth, so any byte string is safe to pass.
  static Decoded<ChannelValue> decode(const QByteArray& bytes);

  static constexpr int kMaxDepth = 128;
};

// One call: a method name and one argument value.
struct MethodCall {
  QString method;
  ChannelValue arguments;

  bool operator==(const MethodCall&) const = default;
};

// A reply to a call: success with a value, an error (code, message,
// details), or not-implemented (the handler does not know the method).
class MethodResult {
 public:
  enum class Kind { Success, Error, NotImplemented };

  static MethodResult success(ChannelValue value = {});
  static MethodResult error(QString code, std::optional<QString> message = std::nullopt, ChannelValue details = {});
  static MethodResult notImplemented();

  Kind kind() const { return kind_; }
  bool isSuccess() const { return kind_ == Kind::Success; }
  bool isError() const { return kind_ == Kind::Error; }
  bool isNotImplemented() const { return kind_ == Kind::NotImplemented; }

  // The success value; null for the other kinds.
  const ChannelValue& value() const { return value_; }
  const QString& errorCode() const { return code_; }
  const std::optional<QString>& errorMessage() const { return message_; }
  const ChannelValue& errorDetails() const { return value_; }

  // "success", "error <code>: <message>" or "not implemented"; carries no
  // value, so it may be logged.
  QString describe() const;

  bool operator==(const MethodResult&) const = default;

 private:
  Kind kind_ = Kind::NotImplemented;
  ChannelValue value_;
  QString code_;
  std::optional<QString> message_;
};

// Error codes of replies made by the channel itself rather than a handler.
inline constexpr auto kMalformedCallError = "malformed_call";
inline constexpr auto kMalformedReplyError = "malformed_reply";

// The method-call encoding: a call is the method name (a text value)
// followed by its argument value. A reply envelope is byte 0 and the value
// (success), or byte 1, the code (text), the message (text or null), the
// details (any value) and optionally a stack trace (text or null) (error).
// Not-implemented is the empty reply.
class StandardMethodCodec {
 public:
  static QByteArray encodeMethodCall(const MethodCall& call);
  static Decoded<MethodCall> decodeMethodCall(const QByteArray& bytes);

  static QByteArray encodeResult(const MethodResult& result);
  // Never fails: bytes that are no envelope give an error result with the
  // code kMalformedReplyError.
  static MethodResult decodeResult(const QByteArray& bytes);
};

}  // namespace quorvane
