// The filtered history the screen shows: made again whenever the history or
// the filter changes, with the list of source-application names for the
// filter bar.
#pragma once

#include "history/filter_state.h"
#include "history/history_filter.h"
#include "history/history_notifier.h"

#include <QObject>
#include <QStringList>

namespace quorvane {

class FilteredHistoryNotifier : public QObject {
  Q_OBJECT
 public:
  // Both notifiers must outlive this one.
  FilteredHistoryNotifier(HistoryNotifier& history, FilterNotifier& filter, QObject* parent = nullptr);

  const FilteredHistory& state() const { return state_; }
  const QStringList& sourceAppNames() const { return appNames_; }

 signals:
  void changed(const quorvane::FilteredHistory& state);
  void sourceAppNamesChanged(const QStringList& names);

 private:
  void refilter();

  HistoryNotifier& history_;
  FilterNotifier& filter_;
  // Made from the history its entries hold: a filter change over the same
  // history can narrow it instead of passing over the whole history again.
  FilteredHistory state_;
  QStringList appNames_;
};

}  // namespace quorvane
