#include "channel/standard_codec.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace quorvane {

namespace {

enum Tag : quint8 {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,  // obsolete hexadecimal text form; refused when read
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

class Writer {
 public:
  QByteArray bytes;

  void byte(quint8 b) { bytes.append(static_cast<char>(b)); }

  template <typename T>
  void number(T v) {
    char raw[sizeof(T)];
    qToLittleEndian(v, raw);
    bytes.append(raw, sizeof(T));
  }

  void size(qsizetype n) {
    if (n < 254) {
      byte(static_cast<quint8>(n));
    } else if (n <= 0xffff) {
      byte(254);
      number<quint16>(static_cast<quint16>(n));
    } else {
      byte(255);
      number<quint32>(static_cast<quint32>(n));
    }
  }

  void align(int alignment) {
    while (bytes.size() % alignment != 0) byte(0);
  }

  template <typename T>
  void numbers(const QList<T>& values) {
    size(values.size());
    align(sizeof(T));
    for (const T& v : values) number<T>(v);
  }

  void value(const ChannelValue& v) {
    using Type = ChannelValue::Type;
    switch (v.type()) {
      case Type::Null: byte(kNull); break;
      case Type::Bool: byte(*v.toBool() ? kTrue : kFalse); break;
      case Type::Int: {
        const qint64 n = *v.toInt();
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()) {
          byte(kInt32);
          number<qint32>(static_cast<qint32>(n));
        } else {
          byte(kInt64);
          number<qint64>(n);
        }
        break;
      }
      case Type::Double:
        byte(kFloat64);
        align(8);
        number<double>(*v.toDouble());
        break;
      case Type::Text: {
        const QByteArray utf8 = v.toText()->toUtf8();
        byte(kString);
        size(utf8.size());
        bytes.append(utf8);
        break;
      }
      case Type::Bytes: {
        const QByteArray raw = *v.toBytes();
        byte(kUint8List);
        size(raw.size());
        bytes.append(raw);
        break;
      }
      case Type::Int32List:
        byte(kInt32List);
        numbers(*v.toInt32List());
        break;
      case Type::Int64List:
        byte(kInt64List);
        numbers(*v.toInt64List());
        break;
      case Type::Float32List:
        byte(kFloat32List);
        numbers(*v.toFloat32List());
        break;
      case Type::Float64List:
        byte(kFloat64List);
        numbers(*v.toFloat64List());
        break;
      case Type::List:
        byte(kList);
        size(v.toList()->size());
        for (const ChannelValue& item : *v.toList()) value(item);
        break;
      case Type::Map:
        byte(kMap);
        size(v.toMap()->size());
        for (const auto& [key, item] : v.toMap()->entries()) {
          value(key);
          value(item);
        }
        break;
    }
  }
};

// Reads values from a byte string; every read checks the bytes left first,
// and the first failure sticks in `error`.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}

  QString error;

  bool atEnd() const { return pos_ == bytes_.size(); }
  bool failed() const { return !error.isEmpty(); }

  std::optional<quint8> byte() {
    if (!need(1)) return std::nullopt;
    return static_cast<quint8>(bytes_[pos_++]);
  }

  template <typename T>
  std::optional<T> number() {
    if (!need(sizeof(T))) return std::nullopt;
    T v = qFromLittleEndian<T>(bytes_.constData() + pos_);
    pos_ += sizeof(T);
    return v;
  }

  std::optional<qsizetype> size() {
    auto first = byte();
    if (!first) return std::nullopt;
    if (*first < 254) return *first;
    if (*first == 254) {
      auto n = number<quint16>();
      if (!n) return std::nullopt;
      return *n;
    }
    auto n = number<quint32>();
    if (!n) return std::nullopt;
    return static_cast<qsizetype>(*n);
  }

  bool align(int alignment) {
    const qsizetype pad = (alignment - pos_ % alignment) % alignment;
    if (!need(pad)) return false;
    pos_ += pad;
    return true;
  }

  std::optional<QByteArray> raw(qsizetype n) {
    if (!need(n)) return std::nullopt;
    QByteArray out = bytes_.mid(pos_, n);
    pos_ += n;
    return out;
  }

  template <typename T>
  std::optional<QList<T>> numbers() {
    auto n = size();
    if (!n || !align(sizeof(T))) return std::nullopt;
    if (!need(*n * static_cast<qsizetype>(sizeof(T)))) return std::nullopt;
    QList<T> out;
    out.reserve(*n);
    for (qsizetype i = 0; i < *n; ++i) out.append(*number<T>());
    return out;
  }

  std::optional<ChannelValue> value(int depth = 0) {
    if (depth > StandardMessageCodec::kMaxDepth) return fail("values nested too deeply");
    auto tag = byte();
    if (!tag) return std::nullopt;
    switch (*tag) {
      case kNull: return ChannelValue();
      case kTrue: return ChannelValue(true);
      case kFalse: return ChannelValue(false);
      case kInt32:
        if (auto n = number<qint32>()) return ChannelValue(qint64{*n});
        return std::nullopt;
      case kInt64:
        if (auto n = number<qint64>()) return ChannelValue(*n);
        return std::nullopt;
      case kFloat64:
        if (!align(8)) return std::nullopt;
        if (auto d = number<double>()) return ChannelValue(*d);
        return std::nullopt;
      case kString: {
        auto n = size();
        if (!n) return std::nullopt;
        if (auto utf8 = raw(*n)) return ChannelValue(QString::fromUtf8(*utf8));
        return std::nullopt;
      }
      case kUint8List: {
        auto n = size();
        if (!n) return std::nullopt;
        if (auto data = raw(*n)) return ChannelValue(*data);
        return std::nullopt;
      }
      case kInt32List:
        if (auto l = numbers<qint32>()) return ChannelValue::int32List(*l);
        return std::nullopt;
      case kInt64List:
        if (auto l = numbers<qint64>()) return ChannelValue::int64List(*l);
        return std::nullopt;
      case kFloat32List:
        if (auto l = numbers<float>()) return ChannelValue::float32List(*l);
        return std::nullopt;
      case kFloat64List:
        if (auto l = numbers<double>()) return ChannelValue::float64List(*l);
        return std::nullopt;
      case kList: {
        auto n = size();
        // Every item takes at least one byte: a count the bytes cannot back
        // is refused before anything is reserved.
        if (!n || !need(*n)) return std::nullopt;
        ChannelList list;
        list.reserve(*n);
        for (qsizetype i = 0; i < *n; ++i) {
          auto item = value(depth + 1);
          if (!item) return std::nullopt;
          list.append(*item);
        }
        return ChannelValue(list);
      }
      case kMap: {
        auto n = size();
        if (!n || !need(*n * 2)) return std::nullopt;
        ChannelMap map;
        for (qsizetype i = 0; i < *n; ++i) {
          auto key = value(depth + 1);
          if (!key) return std::nullopt;
          auto item = value(depth + 1);
          if (!item) return std::nullopt;
          map.insert(*key, *item);
        }
        return ChannelValue(map);
      }
      case kLargeInt:
      default: return fail(QStringLiteral("unknown value type %1 at offset %2").arg(*tag).arg(pos_ - 1));
    }
  }

 private:
  bool need(qsizetype n) {
    if (n >= 0 && n <= bytes_.size() - pos_) return true;
    if (error.isEmpty()) error = QStringLiteral("message ends early at offset %1").arg(pos_);
    return false;
  }

  std::nullopt_t fail(const QString& message) {
    if (error.isEmpty()) error = message;
    return std::nullopt;
  }

  const QByteArray& bytes_;
  qsizetype pos_ = 0;
};

}  // namespace

QByteArray StandardMessageCodec::encode(const ChannelValue& value) {
  Writer w;
  w.value(value);
  return w.bytes;
}

Decoded<ChannelValue> StandardMessageCodec::decode(const QByteArray& bytes) {
  Reader r(bytes);
  auto v = r.value();
  if (!v) return {std::nullopt, r.error};
  if (!r.atEnd()) return {std::nullopt, QStringLiteral("extra bytes after the value")};
  return {v, {}};
}

MethodResult MethodResult::success(ChannelValue value) {
  MethodResult r;
  r.kind_ = Kind::Success;
  r.value_ = std::move(value);
  return r;
}

MethodResult MethodResult::error(QString code, std::optional<QString> message, ChannelValue details) {
  MethodResult r;
  r.kind_ = Kind::Error;
  r.code_ = std::move(code);
  r.message_ = std::move(message);
  r.value_ = std::move(details);
  return r;
}

MethodResult MethodResult::notImplemented() { return MethodResult(); }

QString MethodResult::describe() const {
  switch (kind_) {
    case Kind::Success: return QStringLiteral("success");
    case Kind::Error:
      return QStringLiteral("error ") + code_ + (message_ ? QStringLiteral(": ") + *message_ : QString());
    case Kind::NotImplemented: return QStringLiteral("not implemented");
  }
  return {};
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call) {
  Writer w;
  w.value(call.method);
  w.value(call.arguments);
  return w.bytes;
}

Decoded<MethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray& bytes) {
  Reader r(bytes);
  auto name = r.value();
  if (!name) return {std::nullopt, r.error};
  if (!name->toText()) return {std::nullopt, QStringLiteral("method name is not a text")};
  auto arguments = r.value();
  if (!arguments) return {std::nullopt, r.error};
  if (!r.atEnd()) return {std::nullopt, QStringLiteral("extra bytes after the arguments")};
  return {MethodCall{*name->toText(), *arguments}, {}};
}

QByteArray StandardMethodCodec::encodeResult(const MethodResult& result) {
  Writer w;
  switch (result.kind()) {
    case MethodResult::Kind::Success:
      w.byte(0);
      w.value(result.value());
      break;
    case MethodResult::Kind::Error:
      w.byte(1);
      w.value(result.errorCode());
      w.value(result.errorMessage() ? ChannelValue(*result.errorMessage()) : ChannelValue());
      w.value(result.errorDetails());
      break;
    case MethodResult::Kind::NotImplemented: break;
  }
  return w.bytes;
}

MethodResult StandardMethodCodec::decodeResult(const QByteArray& bytes) {
  if (bytes.isEmpty()) return MethodResult::notImplemented();
  auto malformed = [](const QString& why) { return MethodResult::error(kMalformedReplyError, why); };
  Reader r(bytes);
  const quint8 envelope = *r.byte();
  if (envelope == 0) {
    auto v = r.value();
    if (!v) return malformed(r.error);
    if (!r.atEnd()) return malformed(QStringLiteral("extra bytes after the reply"));
    return MethodResult::success(*v);
  }
  if (envelope == 1) {
    auto code = r.value();
    if (!code) return malformed(r.error);
    auto message = r.value();
    if (!message) return malformed(r.error);
    auto details = r.value();
    if (!details) return malformed(r.error);
    if (!r.atEnd()) {
      auto stack = r.value();
      if (!stack) return malformed(r.error);
      if (!stack->isNull() && !stack->toText()) return malformed(QStringLiteral("stack trace is not a text"));
    }
    if (!r.atEnd()) return malformed(QStringLiteral("extra bytes after the error"));
    if (!code->toText()) return malformed(QStringLiteral("error code is not a text"));
    if (!message->isNull() && !message->toText()) return malformed(QStringLiteral("error message is not a text"));
    return MethodResult::error(*code->toText(), message->toText(), *details);
  }
  return malformed(QStringLiteral("unknown reply envelope %1").arg(envelope));
}

}  // namespace quorvane
