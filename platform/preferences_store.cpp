/*
 * Keeps typed preferences in a map in memory and mirrors that map in one JSON file. open() reads
 * the file once and decodes its entries into variants; the typed getters then answer from the map
 * without touching the disk. Setters and remove() go through put(), which has save() write a
 * changed copy first and takes that copy over as the map when the write succeeded. Memory
 * therefore does not run ahead of the file.
 */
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

// These tags are the file format, shared by decoding and encoding. With one renamed, entries
// already on disk would be kept raw and their typed reads would give none.
const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kStringList = QStringLiteral("stringList");

// Reads one {"<type>": value} entry; anything else is kept raw.
PreferenceValue decodeEntry(const QJsonValue& entry) {
  // Two tags would leave the type open, and an empty object has no first member to read below.
  if (!entry.isObject() || entry.toObject().size() != 1) return entry;
  const QJsonObject object = entry.toObject();
  const QString type = object.begin().key();
  const QJsonValue value = object.begin().value();
  // Tag and JSON type must agree: {"bool": "yes"} matches no branch and falls through to the end,
  // where it is kept raw.
  if (type == kBool && value.isBool()) return value.toBool();
  if (type == kString && value.isString()) return value.toString();
  if (type == kDouble && value.isDouble()) return value.toDouble();
  if (type == kInt && value.isDouble()) {
    // Qt keeps integral JSON numbers as 64-bit integers; anything with a
    // fraction or out of range is not an integer preference.
    const QVariant number = value.toVariant();
    // 200 arrives here as LongLong and is taken; 2.5 arrives as Double and stays raw.
    if (number.typeId() == QMetaType::LongLong) return number.toLongLong();
    return entry;
  }
  if (type == kStringList && value.isArray()) {
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
      // One foreign item keeps the whole entry raw; skipping just that item would lose it at the
      // next save.
      if (!item.isString()) return entry;
      list.append(item.toString());
    }
    return list;
  }
  return entry;
}

QJsonValue encodeEntry(const PreferenceValue& value) {
  // std::visit needs an overload for each alternative of the variant. The raw one adds no tag,
  // which is how an unread entry goes back unchanged.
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

// Matches the stored alternative exactly and converts nothing: an entry stored as the integer 200
// gives none when read as a double.
template <typename T>
std::optional<T> typed(const QMap<QString, PreferenceValue>& values, const QString& key) {
  const auto it = values.constFind(key);
  if (it == values.constEnd()) return std::nullopt;
  if (const T* v = std::get_if<T>(&*it)) return *v;
  return std::nullopt;
}

}  // namespace

QString PreferencesStore::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Quorvane/preferences.json");
}

Result<std::unique_ptr<PreferencesStore>> PreferencesStore::open(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  // A folder that already exists is used as it is; its permissions are not changed here.
  if (!QFileInfo::exists(folder) && !makePrivateFolders(folder)) {
    return Error{QStringLiteral("Could not create the folder of the preferences file %1").arg(path)};
  }

  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<PreferencesStore> store(new PreferencesStore(path));
  QFile file(path);
  if (!file.exists()) return store;
  // Opened without blocking and refused unless it is a regular file: a FIFO
  // in its place would hold start-up in open() with nothing said.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return Error{QStringLiteral("Could not read the preferences file %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
  }
  struct stat st {};
  // Asks about the open descriptor rather than the path, so the file checked is the file read. A
  // folder can be opened read-only too and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{
        QStringLiteral("Could not read the preferences file %1: it is not a regular file; it was left as it is")
            .arg(path)};
  }
  // On success the QFile owns the descriptor and closes it; on failure it is still ours to close.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Error{QStringLiteral("Could not read the preferences file %1: %2").arg(path, file.errorString())};
  }
  const QByteArray bytes = file.readAll();
  // readAll() returns what it got without a sign of failure, so a partial read shows up just in
  // the error state.
  if (file.error() != QFileDevice::NoError) {
    return Error{QStringLiteral("Could not read the preferences file %1: %2").arg(path, file.errorString())};
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    return Error{QStringLiteral("The preferences file %1 is not valid JSON (%2 at byte %3); it was left as it is")
                     .arg(path, parseError.errorString())
                     .arg(parseError.offset)};
  }
  if (!document.isObject()) {
    return Error{QStringLiteral("The preferences file %1 does not hold a JSON object; it was left as it is").arg(path)};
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

Result<void> PreferencesStore::setString(const QString& key, const QString& value) {
  // The argument's static type picks the variant's alternative, and with it the tag in the file;
  // the other setters rely on the same.
  return put(key, std::optional<PreferenceValue>(std::in_place, value));
}
Result<void> PreferencesStore::setInt(const QString& key, qint64 value) {
  return put(key, std::optional<PreferenceValue>(std::in_place, value));
}
Result<void> PreferencesStore::setBool(const QString& key, bool value) {
  return put(key, std::optional<PreferenceValue>(std::in_place, value));
}
Result<void> PreferencesStore::setDouble(const QString& key, double value) {
  // JSON has no NaN or infinity. Qt would write null in their place, and the number would be gone
  // at the next open.
  if (!std::isfinite(value)) {
    return Error{QStringLiteral("The preference %1 cannot hold a value that is not finite").arg(key),
                 Error::Kind::invalid};
  }
  return put(key, std::optional<PreferenceValue>(std::in_place, value));
}
Result<void> PreferencesStore::setStringList(const QString& key, const QStringList& value) {
  return put(key, std::optional<PreferenceValue>(std::in_place, value));
}
Result<void> PreferencesStore::remove(const QString& key) {
  // Removing an absent key succeeds without rewriting the file.
  if (!values_.contains(key)) return {};
  return put(key, std::nullopt);
}

// A value sets the key, none removes it. The change is made on a copy, so a failed save leaves the
// map as it was, in step with the file.
Result<void> PreferencesStore::put(const QString& key, std::optional<PreferenceValue> value) {
  QMap<QString, PreferenceValue> next = values_;
  if (value)
    next.insert(key, std::move(*value));
  else
    next.remove(key);
  if (Result<void> saved = save(next); !saved) return saved;
  values_ = std::move(next);
  return {};
}

Result<void> PreferencesStore::save(const QMap<QString, PreferenceValue>& values) const {
  QJsonObject object;
  for (auto it = values.begin(); it != values.end(); ++it) object.insert(it.key(), encodeEntry(it.value()));
  const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);

  QSaveFile file(path_);
  const auto fail = [&]() -> Result<void> {
    // Taken first, because cancelWriting() puts an error text of its own in place of the cause.
    const QString reason = file.errorString();
    file.cancelWriting();
    return Error{QStringLiteral("Could not write the preferences file %1: %2").arg(path_, reason)};
  };
  if (!file.open(QIODevice::WriteOnly)) return fail();
  // Set on the temporary file before the first byte is written, so the preferences are not
  // readable by others even for a moment.
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return fail();
  if (file.write(bytes) != bytes.size()) return fail();
  // The write above only fills a buffer: a failed flush (disk full, file
  // size limit) would otherwise let commit() replace the file with a
  // truncated one and report success.
  if (!file.flush()) return fail();
  // Renames the temporary file over the old one; up to this point the old file is untouched.
  if (!file.commit()) {
    return Error{QStringLiteral("Could not write the preferences file %1: %2").arg(path_, file.errorString())};
  }
  return {};
}

}  // namespace quorvane
