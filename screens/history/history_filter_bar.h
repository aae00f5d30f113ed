#pragma once

// The bottom panel of the history screen while its filters are open: the
// search field and the type and app drop-downs. It keeps no filter of its
// own: every change is reported, and the page sets the values back.

#include <QStringList>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace quorvane {

class CompactDropdown;

struct FilterDropdownWidths {
  int type = 24;
  int app = 24;
  bool operator==(const FilterDropdownWidths&) const = default;
};
// Type: max(24, w / 3 − 64); app: max(24, w × 2 / 3 − 64), for window width w.
FilterDropdownWidths filterDropdownWidthsFor(qreal windowWidth);

// The app drop-down's key of the current app filter: the position of the
// first equal name, none when no filter is set or the name is not listed.
std::optional<int> appDropdownKeyFor(const QStringList& names, const std::optional<QString>& appFilter);

class HistoryFilterBar : public QWidget {
  Q_OBJECT
 public:
  explicit HistoryFilterBar(QWidget* parent = nullptr);

  // Loads the text engines of the search field's fonts on this thread (the
  // toolkit keeps them per thread), so that a bar built later on it finds
  // them ready: a few milliseconds less when it is built.
  static void prepareFonts();

  QLineEdit* searchField() const { return search_; }
  CompactDropdown* typeDropdown() const { return type_; }
  CompactDropdown* appDropdown() const { return app_; }

  void setTypeFilter(std::optional<int> typeIndex);
  void setAppFilter(const std::optional<QString>& appName);
  void setAppNames(const QStringList& names);
  void retranslate();

 signals:
  void searchEdited(const QString& text);
  // -1: all types.
  void typeChosen(int index);
  // None: all apps.
  void appChosen(const std::optional<QString>& name);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildAppItems();

  QLineEdit* search_;
  CompactDropdown* type_;
  CompactDropdown* app_;
  QStringList names_;
  // The names as the open list shows them: a choice is read against these,
  // so a list that changes while it is open cannot pick another app.
  QStringList shownNames_;
  std::optional<QString> appFilter_;
};

}  // namespace quorvane
