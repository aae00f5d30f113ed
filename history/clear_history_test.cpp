/*
 * Checks by table which entries a clear mask removes and when the number removed calls for a
 * compaction.
 */
#include "history/clear_history.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

TEST(ClearPredicate, Table) {
  // 1: plain, 2: favourite, 3: plain holding the clipboard, 4: favourite holding it.
  const ClipboardEntry plain({.id = 1, .timestamp = kTime});
  const ClipboardEntry favorite({.id = 2, .isFavorite = true, .timestamp = kTime});
  const struct {
    int mask;
    bool plain, favorite, currentPlain, currentFavorite;
  } cases[] = {
      {kClearClipboard | kClearHistory, true, false, true, false},
      {kClearClipboard | kClearFavorites, false, true, false, true},
      {kClearClipboard | kClearHistory | kClearFavorites, true, true, true, true},
      {kClearHistory, true, false, false, false},
      {kClearFavorites, false, true, false, false},
      {kClearHistory | kClearFavorites, true, true, false, false},
  };
  for (const auto& c : cases) {
    // Each mask runs with both ids, so that the protected entry is once a plain one and once a
    // favourite.
    for (const qint64 current : {3, 4}) {
      const auto predicate = clearPredicate(c.mask, current);
      ASSERT_TRUE(predicate) << c.mask;
      EXPECT_EQ((*predicate)(plain), c.plain) << c.mask;
      EXPECT_EQ((*predicate)(favorite), c.favorite) << c.mask;
      // Only the id differs from the plain or favourite entry above, so a different answer for the
      // holder can come only from the clipboard rule.
      const ClipboardEntry holder = (current == 3 ? plain : favorite).copyWith({.id = current});
      EXPECT_EQ((*predicate)(holder), current == 3 ? c.currentPlain : c.currentFavorite)
          << c.mask << " current " << current;
    }
  }
}

TEST(ClearPredicate, MasksWithoutHistoryBitsRemoveNothing) {
  EXPECT_FALSE(clearPredicate(0, 1));
  EXPECT_FALSE(clearPredicate(kClearClipboard, 1));
}

// The entry has id 0, the value clearPredicate fills in for a missing id; it must still be
// removed.
TEST(ClearPredicate, NoCurrentEntryKeepsNothingBack) {
  const auto predicate = clearPredicate(kClearHistory, std::nullopt);
  EXPECT_TRUE((*predicate)(ClipboardEntry({.id = 0, .timestamp = kTime})));
}

// 5000 to 4800 is a share of only 0.04 and passes by its count of 200, while 10 to 8 passes by
// share alone. 0 to 0 covers the guard against dividing by zero.
TEST(CompactAfterClear, Thresholds) {
  const struct {
    qsizetype before, after;
    bool compact;
  } cases[] = {
      {1000, 801, false}, {1000, 800, true},   {10, 8, true}, {10, 9, false},
      {5000, 4800, true}, {5000, 4801, false}, {0, 0, false}, {3, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shouldCompactAfterClear(c.before, c.after), c.compact) << c.before << "->" << c.after;
  }
}

}  // namespace
}  // namespace quorvane
