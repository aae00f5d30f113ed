#include "history/filtered_history.h"

namespace quorvane {

FilteredHistoryNotifier::FilteredHistoryNotifier(HistoryNotifier& history, FilterNotifier& filter, QObject* parent)
    : QObject(parent), history_(history), filter_(filter) {
  state_ = filterHistory(history_.state(), filter_.state());
  appNames_ = quorvane::sourceAppNames(history_.state());
  connect(&history_, &HistoryNotifier::stateChanged, this, [this] {
    refilter();
    QStringList names = quorvane::sourceAppNames(history_.state());
    if (names != appNames_) {
      appNames_ = std::move(names);
      emit sourceAppNamesChanged(appNames_);
    }
  });
  connect(&filter_, &FilterNotifier::changed, this, &FilteredHistoryNotifier::refilter);
}

void FilteredHistoryNotifier::refilter() {
  // A filter change over the same history narrows the last result where it
  // can; a changed history (replaced whole on every change) is filtered whole.
  state_ = refilterHistory(state_, history_.state(), filter_.state());
  emit changed(state_);
}

}  // namespace quorvane
