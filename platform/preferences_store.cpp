#include "platform/preferences_store.h"

#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace quorvane {
namespace {

const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kStringList = QStringLiteral("stringList");

// Reads one {"<type>": value} entry; anything else is kept raw.
PreferenceValue decodeEntry(const QJsonValue& entry) {
  if (!entry.isObject() || entry.toObject().size() != 1) return entry;
  const QJsonObject object = entry.toObject();
  const QString type = object.begin().key();
  const QJsonValue value = object.begin().value();
  if (type == kBool && value.isBool()) return value.toBool();
  if (type == kString && value.isString()) return value.toString();
  if (type == kDouble && value.isDouble()) return value.toDouble();
  if (type == kInt && value.isDouble()) {
    // Qt keeps integral JSON numbers as 64-bit integers; anything with a
    // fraction or out of range is not an integer preference.
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong) return number.toLongLong();
    return entry;
  }
  if (type == kStringList && value.isArray()) {
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
      if (!item.isString()) return entry;
      list.append(item.toString());
    }
    return list;
  }
  return entry;
}

QJsonValue encodeEntry(const PreferenceValue& value) {
  struct Encoder {
    QJsonValue operator()(bool v) const { return QJsonObject{{kBool, v}}; }
    QJsonValue operator()(qint64 v) const { return QJsonObject{{kInt, v}}; }
    QJsonValue operator()(double v) const { return QJsonObject{{kDouble, v}}; }
    QJsonValue operator()(const QString& v) const { return QJsonObject{{kString, v}}; }
    QJsonValue operator()(const QStringList& v) const {
      return QJsonObject{{kStringList, QJsonArray::fromStringList(v)}};
    }
    QJsonValue operator()(const QJsonValue& raw) const { return raw; }
  };
  return std::visit(Encoder{}, value);
}

template <typename T>
std::optional<T> typed(const QMap<QString, PreferenceValue>& values, const QString& key) {
  const auto it = values.constFind(key);
  if (it == values.constEnd()) return std::nullopt;
  if (const T* v = std::get_if<T>(&*it)) return *v;
  return std::nullopt;
}

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

}  // namespace

QString PreferencesStore::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Quorvane/preferences.json");
}

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString& path, QString* error) {
  const QString folder = QFileInfo(path).absolutePath();
  if (!QFileInfo::exists(folder) && !makePrivateFolders(folder)) {
    setError(error, QStringLiteral("Could not create the folder of the preferences file %1").arg(path));
    return nullptr;
  }

  std::unique_ptr<PreferencesStore> store(new PreferencesStore(path));
  QFile file(path);
  if (!file.exists()) return store;
  // Opened without blocking and refused unless it is a regular file: a FIFO
  // in its place would hold start-up in open() with nothing said.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    setError(error, QStringLiteral("Could not read the preferences file %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    setError(error,
             QStringLiteral("Could not read the preferences file %1: it is not a regular file; it was left as it is")
                 .arg(path));
    return nullptr;
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    setError(error, QStringLiteral("Could not read the preferences file %1: %2").arg(path, file.errorString()));
    return nullptr;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    setError(error, QStringLiteral("Could not read the preferences file %1: %2").arg(path, file.errorString()));
    return nullptr;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    setError(error, QStringLiteral("The preferences file %1 is not valid JSON (%2 at byte %3); it was left as it is")
                        .arg(path, parseError.errorString())
                        .arg(parseError.offset));
    return nullptr;
  }
  if (!document.isObject()) {
    setError(error,
             QStringLiteral("The preferences file %1 does not hold a JSON object; it was left as it is").arg(path));
    return nullptr;
  }
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) store->values_.insert(it.key(), decodeEntry(it.value()));
  return store;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const { return typed<QString>(values_, key); }
std::optional<qint64> PreferencesStore::getInt(const QString& key) const { return typed<qint64>(values_, key); }
std::optional<bool> PreferencesStore::getBool(const QString& key) const { return typed<bool>(values_, key); }
std::optional<double> PreferencesStore::getDouble(const QString& key) const { return typed<double>(values_, key); }
std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
  return typed<QStringList>(values_, key);
}

bool PreferencesStore::setString(const QString& key, const QString& value, QString* error) {
  return put(key, std::optional<PreferenceValue>(std::in_place, value), error);
}
bool PreferencesStore::setInt(const QString& key, qint64 value, QString* error) {
  return put(key, std::optional<PreferenceValue>(std::in_place, value), error);
}
bool PreferencesStore::setBool(const QString& key, bool value, QString* error) {
  return put(key, std::optional<PreferenceValue>(std::in_place, value), error);
}
bool PreferencesStore::setDouble(const QString& key, double value, QString* error) {
  if (!std::isfinite(value)) {
    setError(error, QStringLiteral("The preference %1 cannot hold a value that is not finite").arg(key));
    return false;
  }
  return put(key, std::optional<PreferenceValue>(std::in_place, value), error);
}
bool PreferencesStore::setStringList(const QString& key, const QStringList& value, QString* error) {
  return put(key, std::optional<PreferenceValue>(std::in_place, value), error);
}
bool PreferencesStore::remove(const QString& key, QString* error) {
  if (!values_.contains(key)) return true;
  return put(key, std::nullopt, error);
}

bool PreferencesStore::put(const QString& key, std::optional<PreferenceValue> value, QString* error) {
  QMap<QString, PreferenceValue> next = values_;
  if (value)
    next.insert(key, std::move(*value));
  else
    next.remove(key);
  if (!save(next, error)) return false;
  values_ = std::move(next);
  return true;
}

bool PreferencesStore::save(const QMap<QString, PreferenceValue>& values, QString* error) const {
  QJsonObject object;
  for (auto it = values.begin(); it != values.end(); ++it) object.insert(it.key(), encodeEntry(it.value()));
  const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);

  QSaveFile file(path_);
  const auto fail = [&] {
    setError(error, QStringLiteral("Could not write the preferences file %1: %2").arg(path_, file.errorString()));
    file.cancelWriting();
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) return fail();
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return fail();
  if (file.write(bytes) != bytes.size()) return fail();
  // The write above only fills a buffer: a failed flush (disk full, file
  // size limit) would otherwise let commit() replace the file with a
  // truncated one and report success.
  if (!file.flush()) return fail();
  if (!file.commit()) {
    setError(error, QStringLiteral("Could not write the preferences file %1: %2").arg(path_, file.errorString()));
    return false;
  }
  return true;
}

}  // namespace quorvane
