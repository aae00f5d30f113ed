#include "channel/channel_value.h"

#include <QStringList>

namespace quorvane {

ChannelValue::ChannelValue(const ChannelList& list) : data_(std::make_shared<const ChannelList>(list)) {}

ChannelValue::ChannelValue(const ChannelMap& map) : data_(std::make_shared<const ChannelMap>(map)) {}

template <typename T>
ChannelValue ChannelValue::holding(T data) {
  ChannelValue v;
  v.data_ = std::move(data);
  return v;
}

ChannelValue ChannelValue::int32List(QList<qint32> values) { return holding(std::move(values)); }
ChannelValue ChannelValue::int64List(QList<qint64> values) { return holding(std::move(values)); }
ChannelValue ChannelValue::float32List(QList<float> values) { return holding(std::move(values)); }
ChannelValue ChannelValue::float64List(QList<double> values) { return holding(std::move(values)); }

namespace {

template <typename T, typename Data>
std::optional<T> read(const Data& data) {
  if (const T* p = std::get_if<T>(&data)) return *p;
  return std::nullopt;
}

}  // namespace

std::optional<bool> ChannelValue::toBool() const { return read<bool>(data_); }
std::optional<qint64> ChannelValue::toInt() const { return read<qint64>(data_); }
std::optional<double> ChannelValue::toDouble() const { return read<double>(data_); }
std::optional<QString> ChannelValue::toText() const { return read<QString>(data_); }
std::optional<QByteArray> ChannelValue::toBytes() const { return read<QByteArray>(data_); }
std::optional<QList<qint32>> ChannelValue::toInt32List() const { return read<QList<qint32>>(data_); }
std::optional<QList<qint64>> ChannelValue::toInt64List() const { return read<QList<qint64>>(data_); }
std::optional<QList<float>> ChannelValue::toFloat32List() const { return read<QList<float>>(data_); }
std::optional<QList<double>> ChannelValue::toFloat64List() const { return read<QList<double>>(data_); }

const ChannelList* ChannelValue::toList() const {
  if (auto p = std::get_if<std::shared_ptr<const ChannelList>>(&data_)) return p->get();
  return nullptr;
}

const ChannelMap* ChannelValue::toMap() const {
  if (auto p = std::get_if<std::shared_ptr<const ChannelMap>>(&data_)) return p->get();
  return nullptr;
}

bool ChannelValue::operator==(const ChannelValue& other) const {
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::List: return *toList() == *other.toList();
    case Type::Map: return *toMap() == *other.toMap();
    default: return data_ == other.data_;
  }
}

size_t ChannelValue::hash() const {
  const size_t kind = static_cast<size_t>(type()) * 0x9e3779b97f4a7c15ull;
  switch (type()) {
    case Type::Null: return kind;
    case Type::Bool: return kind ^ size_t(*toBool());
    case Type::Int: return kind ^ qHash(*toInt());
    case Type::Double: return kind ^ qHash(*toDouble());
    case Type::Text: return kind ^ qHash(*toText());
    case Type::Bytes: return kind ^ qHash(*toBytes());
    case Type::Int32List: return kind ^ qHashRange(toInt32List()->cbegin(), toInt32List()->cend());
    case Type::Int64List: return kind ^ qHashRange(toInt64List()->cbegin(), toInt64List()->cend());
    case Type::Float32List: return kind ^ size_t(toFloat32List()->size());
    case Type::Float64List: return kind ^ size_t(toFloat64List()->size());
    case Type::List: {
      size_t h = kind ^ size_t(toList()->size());
      for (const ChannelValue& v : *toList()) h = h * 31 + v.hash();
      return h;
    }
    case Type::Map: return kind ^ size_t(toMap()->size());  // equal maps may list entries in any order
  }
  return kind;
}

namespace {

template <typename T>
QString joinNumbers(const QList<T>& values) {
  QStringList parts;
  for (const T& v : values) parts << QString::number(v);
  return parts.join(", ");
}

}  // namespace

QString ChannelValue::debugString() const {
  switch (type()) {
    case Type::Null: return QStringLiteral("null");
    case Type::Bool: return *toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int: return QString::number(*toInt());
    case Type::Double: return QString::number(*toDouble(), 'g', 17) + QStringLiteral("d");
    case Type::Text: return QLatin1Char('"') + *toText() + QLatin1Char('"');
    case Type::Bytes: return QStringLiteral("bytes[") + QString::fromLatin1(toBytes()->toHex()) + QLatin1Char(']');
    case Type::Int32List: return QStringLiteral("int32[") + joinNumbers(*toInt32List()) + QLatin1Char(']');
    case Type::Int64List: return QStringLiteral("int64[") + joinNumbers(*toInt64List()) + QLatin1Char(']');
    case Type::Float32List: return QStringLiteral("float32[") + joinNumbers(*toFloat32List()) + QLatin1Char(']');
    case Type::Float64List: return QStringLiteral("float64[") + joinNumbers(*toFloat64List()) + QLatin1Char(']');
    case Type::List: {
      QStringList parts;
      for (const ChannelValue& v : *toList()) parts << v.debugString();
      return QLatin1Char('[') + parts.join(", ") + QLatin1Char(']');
    }
    case Type::Map: {
      QStringList parts;
      for (const auto& [k, v] : toMap()->entries()) parts << k.debugString() + QStringLiteral(": ") + v.debugString();
      return QLatin1Char('{') + parts.join(", ") + QLatin1Char('}');
    }
  }
  return {};
}

ChannelMap::ChannelMap(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) insert(e.first, e.second);
}

qsizetype ChannelMap::find(const ChannelValue& key) const {
  for (auto it = positions_.constFind(key.hash()); it != positions_.cend() && it.key() == key.hash(); ++it) {
    if (entries_[it.value()].first == key) return it.value();
  }
  return -1;
}

void ChannelMap::insert(const ChannelValue& key, const ChannelValue& value) {
  const qsizetype at = find(key);
  if (at >= 0) {
    entries_[at].second = value;
    return;
  }
  positions_.insert(key.hash(), entries_.size());
  entries_.append({key, value});
}

bool ChannelMap::contains(const ChannelValue& key) const { return find(key) >= 0; }

ChannelValue ChannelMap::value(const ChannelValue& key) const {
  const qsizetype at = find(key);
  return at >= 0 ? entries_[at].second : ChannelValue();
}

bool ChannelMap::operator==(const ChannelMap& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (const Entry& e : entries_) {
    if (!other.contains(e.first) || other.value(e.first) != e.second) return false;
  }
  return true;
}

}  // namespace quorvane
