#pragma once

// The values that cross the native channel. A value is immutable once built
// and is copied across the channel, never shared with the other side.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace quorvane {

class ChannelMap;
class ChannelValue;
using ChannelList = QList<ChannelValue>;

// One value of the standard message encoding: null, a Boolean, a 64-bit
// integer, a 64-bit float, a text, a byte list, typed number lists, a list
// of values or a map whose keys may be any value.
//
// Reads are type-strict: toInt() of 1.0 is none, toBool() of 0 is none.
// Callers read what they expect and treat anything else as absent.
class ChannelValue {
 public:
  enum class Type {
    Null,
    Bool,
    Int,
    Double,
    Text,
    Bytes,
    Int32List,
    Int64List,
    Float32List,
    Float64List,
    List,
    Map,
  };

  ChannelValue() = default;
  ChannelValue(std::nullptr_t) {}
  ChannelValue(bool value) : data_(value) {}
  ChannelValue(int value) : data_(qint64{value}) {}
  ChannelValue(long value) : data_(qint64{value}) {}
  ChannelValue(long long value) : data_(qint64{value}) {}
  ChannelValue(double value) : data_(value) {}
  ChannelValue(const QString& value) : data_(value) {}
  ChannelValue(const char* utf8) : data_(QString::fromUtf8(utf8)) {}
  ChannelValue(const QByteArray& bytes) : data_(bytes) {}
  ChannelValue(const ChannelList& list);
  ChannelValue(const ChannelMap& map);

  static ChannelValue int32List(QList<qint32> values);
  static ChannelValue int64List(QList<qint64> values);
  static ChannelValue float32List(QList<float> values);
  static ChannelValue float64List(QList<double> values);

  Type type() const { return static_cast<Type>(data_.index()); }
  bool isNull() const { return type() == Type::Null; }

  std::optional<bool> toBool() const;
  std::optional<qint64> toInt() const;
  std::optional<double> toDouble() const;
  std::optional<QString> toText() const;
  std::optional<QByteArray> toBytes() const;
  std::optional<QList<qint32>> toInt32List() const;
  std::optional<QList<qint64>> toInt64List() const;
  std::optional<QList<float>> toFloat32List() const;
  std::optional<QList<double>> toFloat64List() const;
  // Null when the value is not of that kind; the pointee lives as long as
  // this value (or any copy of it).
  const ChannelList* toList() const;
  const ChannelMap* toMap() const;

  // Deep equality; values of different kinds are never equal (1 != 1.0).
  bool operator==(const ChannelValue& other) const;
  bool operator!=(const ChannelValue& other) const { return !(*this == other); }

  // A hash consistent with ==, for finding map keys.
  size_t hash() const;

  // A readable form for tests and diagnostics. It shows the content, so it
  // must never be logged for values that carry user data.
  QString debugString() const;

 private:
  using Data =
      std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QList<qint32>, QList<qint64>,
                   QList<float>, QList<double>, std::shared_ptr<const ChannelList>, std::shared_ptr<const ChannelMap>>;
  Data data_;

  // A value holding `data` as it is (the typed lists have no constructor).
  template <typename T>
  static ChannelValue holding(T data);
};

// A map of the standard encoding: insertion-ordered entries, any value as a
// key, each key at most once (inserting an equal key replaces its value).
class ChannelMap {
 public:
  using Entry = std::pair<ChannelValue, ChannelValue>;

  ChannelMap() = default;
  ChannelMap(std::initializer_list<Entry> entries);

  void insert(const ChannelValue& key, const ChannelValue& value);
  bool contains(const ChannelValue& key) const;
  // The value under `key`, or null when the key is absent. Use contains()
  // where an explicit null and an absent key must be told apart.
  ChannelValue value(const ChannelValue& key) const;

  qsizetype size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  const QList<Entry>& entries() const { return entries_; }

  // Equal when both hold equal values under equal keys, in any order.
  bool operator==(const ChannelMap& other) const;

 private:
  qsizetype find(const ChannelValue& key) const;

  QList<Entry> entries_;
  // Entry positions by key hash, so that a map of many keys is built in
  // linear time (a decoded message may hold millions).
  QMultiHash<size_t, qsizetype> positions_;
};

}  // namespace quorvane
