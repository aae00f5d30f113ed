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
  const QList<ClipboardEntry>& history = history_.state();
  // The history is replaced whole on every change, and state_ keeps the
  // list it was made from alive: the same data means the same history.
  const QList<ClipboardEntry>& filteredFrom = state_.entries.history();
  const bool sameHistory = history.constData() == filteredFrom.constData() && history.size() == filteredFrom.size();
  state_ = sameHistory ? refilterHistory(state_, history, filter_.state()) : filterHistory(history, filter_.state());
  emit changed(state_);
}

}  // namespace quorvane
