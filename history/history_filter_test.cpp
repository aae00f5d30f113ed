#include "history/history_filter.h"

#include "history/content_hash.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

ClipboardEntry textEntry(qint64 id, const QString& text, const QString& app = {},
                         bool favorite = false) {
  return ClipboardEntry({.id = id,
                         .text = text,
                         .hash = contentHash(text.toUtf8()),
                         .appName = app,
                         .isFavorite = favorite,
                         .timestamp = kTime.addSecs(id)});
}

QList<qint64> ids(const QList<ClipboardEntry>& entries) {
  QList<qint64> out;
  for (const auto& e : entries) out.append(e.id());
  return out;
}

class HistoryFilterTest : public ::testing::Test {
protected:
  QList<ClipboardEntry> history{
      textEntry(1, QStringLiteral("Some abc here"), QStringLiteral("Editor")),
      textEntry(2, QString(kSearchTextLength, u'x') + QStringLiteral("needle"),
                QStringLiteral("Editor")),
      ClipboardEntry({.id = 3,
                      .text = QStringLiteral("abc"),  // an image's text is never searched
                      .imageFile = QStringLiteral("Quorvane_2026.png"),
                      .hash = 3,
                      .appName = QStringLiteral("Viewer"),
                      .timestamp = kTime}),
      ClipboardEntry({.id = 4,
                      .files = {{"/home/u/Notes.TXT", false}, {"/home/u/abc-dir/", true}},
                      .hash = 4,
                      .appName = QStringLiteral("Files"),
                      .isFavorite = true,
                      .timestamp = kTime}),
      textEntry(5, QStringLiteral("plain"), QString(), true),
  };
  SearchTextCache cache;
};

TEST_F(HistoryFilterTest, Cases) {
  const struct {
    const char* name;
    FilterState filter;
    QList<qint64> expected;
  } cases[] = {
      {"no filter gives the history", {}, {1, 2, 3, 4, 5}},
      {"blank search is no filter", {.searchString = QStringLiteral("   ")}, {1, 2, 3, 4, 5}},
      {"search is case-insensitive and trimmed", {.searchString = QStringLiteral(" ABC ")}, {1, 4}},
      {"text past 4096 characters is not searched", {.searchString = QStringLiteral("needle")}, {}},
      {"file names are searched, lower-cased", {.searchString = QStringLiteral("notes.txt")}, {4}},
      {"favourites only", {.filterFavorites = true}, {4, 5}},
      {"app name is exact", {.filterAppName = QStringLiteral("editor")}, {}},
      {"app name", {.filterAppName = QStringLiteral("Editor")}, {1, 2}},
      {"empty app name", {.filterAppName = QString()}, {5}},
      {"image type", {.filterTypeIndex = int(ClipboardEntryType::image)}, {3}},
      {"files type and search", {.searchString = QStringLiteral("abc"),
                                 .filterTypeIndex = int(ClipboardEntryType::files)}, {4}},
      {"all at once", {.searchString = QStringLiteral("abc"),
                       .filterAppName = QStringLiteral("Files"),
                       .filterTypeIndex = int(ClipboardEntryType::files),
                       .filterFavorites = true}, {4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(filterHistory(history, c.filter, cache).entries), c.expected) << c.name;
  }
}

TEST_F(HistoryFilterTest, FewEntriesFlag) {
  const QList<ClipboardEntry> one{history.first()};
  EXPECT_TRUE(filterHistory(one, {}, cache).fewEntries);
  EXPECT_TRUE(filterHistory({}, {}, cache).fewEntries);
  EXPECT_FALSE(filterHistory(history.mid(0, 2), {}, cache).fewEntries);
  EXPECT_FALSE(filterHistory(one, {.filterFavorites = true}, cache).fewEntries);
  EXPECT_FALSE(filterHistory(one, {.searchString = QStringLiteral("x")}, cache).fewEntries);
}

// Ids start at 1 again after the history was emptied; the cache must not hand
// the new entry 1 the text of the old entry 1.
TEST_F(HistoryFilterTest, CacheDoesNotOutliveTheEntryOfAnId) {
  const FilterState secret{.searchString = QStringLiteral("secret")};
  const QList<ClipboardEntry> before{textEntry(1, QStringLiteral("my secret")),
                                     textEntry(2, QStringLiteral("other"))};
  EXPECT_EQ(ids(filterHistory(before, secret, cache).entries), (QList<qint64>{1}));

  const QList<ClipboardEntry> after{textEntry(1, QStringLiteral("groceries")),
                                    textEntry(2, QStringLiteral("other"))};
  EXPECT_EQ(ids(filterHistory(after, secret, cache).entries), QList<qint64>{});
  EXPECT_EQ(ids(filterHistory(after, {.searchString = QStringLiteral("groc")}, cache).entries),
            (QList<qint64>{1}));
}

TEST_F(HistoryFilterTest, CacheIsEmptiedWhenItOutgrowsTheHistory) {
  filterHistory(history, {.searchString = QStringLiteral("a")}, cache);
  EXPECT_EQ(cache.size(), history.size());
  const QList<ClipboardEntry> two = history.mid(0, 2);
  filterHistory(two, {.searchString = QStringLiteral("a")}, cache);
  EXPECT_EQ(cache.size(), 2);
}

TEST(SourceAppNames, SortedCaseInsensitivelyEmptyLast) {
  QList<ClipboardEntry> history;
  qint64 id = 0;
  for (const char* app : {"zeta", "", "Alpha", "zeta", "beta"}) {
    history.append(textEntry(++id, QStringLiteral("t"), QString::fromUtf8(app)));
  }
  EXPECT_EQ(sourceAppNames(history), (QStringList{"Alpha", "beta", "zeta", ""}));
}

TEST(FilterStateRecord, CopyCanClearTheOptionalFields) {
  const FilterState state{.searchString = QStringLiteral("q"),
                          .filterAppName = QStringLiteral("App"),
                          .filterTypeIndex = 1};
  const FilterState cleared = state.copyWith({.filterAppName = std::optional<QString>(),
                                              .filterTypeIndex = std::optional<int>()});
  EXPECT_EQ(cleared, FilterState{.searchString = QStringLiteral("q")});
  EXPECT_EQ(state.copyWith({.filterFavorites = true}).filterAppName, QStringLiteral("App"));
  EXPECT_TRUE(state.toMap().value("filterTypeIndex").isValid());
  EXPECT_TRUE(cleared.toMap().value("filterAppName").isNull());
}

}  // namespace
}  // namespace quorvane
