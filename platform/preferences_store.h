#pragma once

#include "platform/result.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace quorvane {

// One stored preference. `QJsonValue` holds an entry this program cannot
// read (a hand-edited or newer file); it is kept as it is and written back
// unchanged, so that nothing in the file is lost.
using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList, QJsonValue>;

// The key-value preferences of the user, kept in one JSON file of our own.
// Every value keeps its type, so a text "200" never reads as the integer 200:
//   { "history_depth": {"int": 200}, "theme_mode": {"string": "dark"},
//     "window_width": {"double": 400}, "autostart": {"bool": false},
//     "some_list": {"stringList": ["a", "b"]} }
// Every change rewrites the whole file atomically (QSaveFile: a crash leaves
// the old or the new file, never half of one); the file is 0600 and its
// folder 0700. Not thread-safe: used on the event loop only.
class PreferencesStore {
 public:
  // ~/.config/Quorvane/preferences.json (following XDG_CONFIG_HOME).
  static QString defaultPath();

  // Opens the store at `path`, creating its folder when missing. A missing
  // file is an empty store (written on the first change). A file that
  // cannot be read or is not a JSON object of entries fails with a message
  // naming the file; such a file is never overwritten.
  static Result<std::unique_ptr<PreferencesStore>> open(const QString& path);

  const QString& path() const { return path_; }

  // Typed reads: none when the key is absent or holds a value of another type.
  std::optional<QString> getString(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<double> getDouble(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;
  bool contains(const QString& key) const { return values_.contains(key); }
  QStringList keys() const { return values_.keys(); }

  // Writes: the change is on disk when these succeed. On failure the store
  // and the file keep their previous content and the error says why. A real
  // value must be finite.
  Result<void> setString(const QString& key, const QString& value);
  Result<void> setInt(const QString& key, qint64 value);
  Result<void> setBool(const QString& key, bool value);
  Result<void> setDouble(const QString& key, double value);
  Result<void> setStringList(const QString& key, const QStringList& value);
  Result<void> remove(const QString& key);

 private:
  explicit PreferencesStore(QString path) : path_(std::move(path)) {}
  Result<void> put(const QString& key, std::optional<PreferenceValue> value);
  Result<void> save(const QMap<QString, PreferenceValue>& values) const;

  QString path_;
  QMap<QString, PreferenceValue> values_;
};

}  // namespace quorvane
