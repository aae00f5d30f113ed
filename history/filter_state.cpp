#include "history/filter_state.h"

namespace quorvane {

FilterState FilterState::copyWith(const Changes& c) const {
  FilterState s = *this;
  if (c.searchString) s.searchString = *c.searchString;
  if (c.filterAppName) s.filterAppName = *c.filterAppName;
  if (c.filterTypeIndex) s.filterTypeIndex = *c.filterTypeIndex;
  if (c.filterFavorites) s.filterFavorites = *c.filterFavorites;
  return s;
}

bool FilterState::isNarrowing() const {
  return !searchString.trimmed().isEmpty() || filterAppName.has_value() || filterTypeIndex.has_value();
}

bool FilterState::isActive() const { return filterFavorites || isNarrowing(); }

QVariantMap FilterState::toMap() const {
  return {
      {QStringLiteral("searchString"), searchString},
      {QStringLiteral("filterAppName"), filterAppName ? QVariant(*filterAppName) : QVariant()},
      {QStringLiteral("filterTypeIndex"), filterTypeIndex ? QVariant(*filterTypeIndex) : QVariant()},
      {QStringLiteral("filterFavorites"), filterFavorites},
  };
}

void FilterNotifier::setState(FilterState state) {
  if (state == state_) return;
  state_ = std::move(state);
  emit changed(state_);
}

void FilterNotifier::setSearchString(const QString& text) { setState(state_.copyWith({.searchString = text})); }

void FilterNotifier::setFilterAppName(std::optional<QString> name) {
  setState(state_.copyWith({.filterAppName = std::move(name)}));
}

void FilterNotifier::setFilterTypeIndex(std::optional<int> index) {
  setState(state_.copyWith({.filterTypeIndex = index}));
}

void FilterNotifier::setFilterFavorites(bool on) { setState(state_.copyWith({.filterFavorites = on})); }

}  // namespace quorvane
