// The entries a filter pass kept, read through the history they were found
// in.
#pragma once

#include "history/clipboard_entry.h"

#include <QList>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace quorvane {

// The kept entries, in the history's order: the history itself, shared and
// never copied, and the place of each kept entry in it. Keeping an entry
// costs four bytes and touches nothing of the entry: a list of copies would
// write to every block it keeps, and give every block back again when the
// next keystroke replaces it. Immutable; copies share everything.
class FilteredEntries {
 public:
  FilteredEntries() = default;
  // Every entry of `entries`, in their order.
  FilteredEntries(QList<ClipboardEntry> entries) : history_(std::move(entries)) {}  // NOLINT: a list is all of itself
  FilteredEntries(std::initializer_list<ClipboardEntry> entries) : history_(entries) {}
  // The entries of `history` at `places`, which rise and are each below
  // history.size().
  FilteredEntries(QList<ClipboardEntry> history, std::vector<std::uint32_t> places)
      : history_(std::move(history)), places_(std::make_shared<const std::vector<std::uint32_t>>(std::move(places))) {}

  qsizetype size() const { return places_ ? qsizetype(places_->size()) : history_.size(); }
  bool isEmpty() const { return size() == 0; }
  const ClipboardEntry& operator[](qsizetype i) const { return history_.constData()[placeOf(i)]; }
  const ClipboardEntry& constFirst() const { return (*this)[0]; }

  // Where the i-th kept entry stands in history().
  qsizetype placeOf(qsizetype i) const { return places_ ? qsizetype((*places_)[size_t(i)]) : i; }
  // The list the entries were kept from (all of them: every entry is kept).
  const QList<ClipboardEntry>& history() const { return history_; }
  // Whether every entry of history() is kept, in its place.
  bool keepsAll() const { return !places_; }

  // Whether `other` was made from the same pass: the same kept places of the
  // same list data. A list is never changed in place (a change makes a new
  // one), so the same data means the same entries.
  bool isSameAs(const FilteredEntries& other) const {
    return history_.constData() == other.history_.constData() && history_.size() == other.history_.size() &&
           places_ == other.places_;
  }

  // The kept entries as a list of their own.
  QList<ClipboardEntry> toList() const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ClipboardEntry;
    using difference_type = qsizetype;
    using pointer = const ClipboardEntry*;
    using reference = const ClipboardEntry&;

    const_iterator() = default;
    const_iterator(const FilteredEntries* entries, qsizetype i) : entries_(entries), i_(i) {}
    reference operator*() const { return (*entries_)[i_]; }
    pointer operator->() const { return &(*entries_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++i_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const FilteredEntries* entries_ = nullptr;
    qsizetype i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

 private:
  QList<ClipboardEntry> history_;
  std::shared_ptr<const std::vector<std::uint32_t>> places_;  // null: all of history_
};

inline QList<ClipboardEntry> FilteredEntries::toList() const {
  if (!places_) return history_;
  QList<ClipboardEntry> list;
  list.reserve(size());
  for (const ClipboardEntry& entry : *this) list.append(entry);
  return list;
}

}  // namespace quorvane
