// What the history screen filters by, and the notifier that holds it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace quorvane {

struct FilterState {
  QString searchString;
  std::optional<QString> filterAppName;
  // Index of a ClipboardEntryType member.
  std::optional<int> filterTypeIndex;
  bool filterFavorites = false;

  bool operator==(const FilterState&) const = default;

  // A field left out keeps its value; filterAppName and filterTypeIndex can be
  // cleared by giving an empty inner optional.
  struct Changes {
    std::optional<QString> searchString;
    std::optional<std::optional<QString>> filterAppName;
    std::optional<std::optional<int>> filterTypeIndex;
    std::optional<bool> filterFavorites;
  };
  FilterState copyWith(const Changes& changes) const;

  // The trimmed search text is not empty, or an app or a type is chosen.
  bool isNarrowing() const;
  // Favourites only, or narrowing.
  bool isActive() const;

  // Keys "searchString", "filterAppName", "filterTypeIndex", "filterFavorites".
  QVariantMap toMap() const;
};

// Holds the one FilterState of the run; setters replace it whole.
class FilterNotifier : public QObject {
  Q_OBJECT
 public:
  explicit FilterNotifier(QObject* parent = nullptr) : QObject(parent) {}

  const FilterState& state() const { return state_; }
  void setState(FilterState state);
  void setSearchString(const QString& text);
  void setFilterAppName(std::optional<QString> name);
  void setFilterTypeIndex(std::optional<int> index);
  void setFilterFavorites(bool on);

 signals:
  void changed(const quorvane::FilterState& state);

 private:
  FilterState state_;
};

}  // namespace quorvane
