#include "history/filtered_history.h"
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
    EXPECT_EQ(ids(filterHistory(history, c.filter).entries), c.expected) << c.name;
  }
}

TEST_F(HistoryFilterTest, FewEntriesFlag) {
  const QList<ClipboardEntry> one{history.first()};
  EXPECT_TRUE(filterHistory(one, {}).fewEntries);
  EXPECT_TRUE(filterHistory({}, {}).fewEntries);
  EXPECT_FALSE(filterHistory(history.mid(0, 2), {}).fewEntries);
  EXPECT_FALSE(filterHistory(one, {.filterFavorites = true}).fewEntries);
  EXPECT_FALSE(filterHistory(one, {.searchString = QStringLiteral("x")}).fewEntries);
}

// Ids start at 1 again after the history was emptied; the cache must not hand
// the new entry 1 the text of the old entry 1.
TEST_F(HistoryFilterTest, CacheDoesNotOutliveTheEntryOfAnId) {
  const FilterState secret{.searchString = QStringLiteral("secret")};
  const QList<ClipboardEntry> before{textEntry(1, QStringLiteral("my secret")),
                                     textEntry(2, QStringLiteral("other"))};
  EXPECT_EQ(ids(filterHistory(before, secret).entries), (QList<qint64>{1}));

  const QList<ClipboardEntry> after{textEntry(1, QStringLiteral("groceries")),
                                    textEntry(2, QStringLiteral("other"))};
  EXPECT_EQ(ids(filterHistory(after, secret).entries), QList<qint64>{});
  EXPECT_EQ(ids(filterHistory(after, {.searchString = QStringLiteral("groc")}).entries),
            (QList<qint64>{1}));
}

TEST_F(HistoryFilterTest, ASearchTextIsKeptWithItsEntry) {
  const ClipboardEntry entry = textEntry(9, QStringLiteral("Mixed CASE"));
  const QByteArray* first = &entry.searchText();
  EXPECT_EQ(*first, QByteArray("mixed case"));
  const ClipboardEntry copy = entry;
  EXPECT_EQ(&copy.searchText(), first) << "copies share it";
  EXPECT_EQ(entry.copyWith({.text = QStringLiteral("Other")}).searchText(), QByteArray("other"));
  EXPECT_EQ(textEntry(10, QStringLiteral("GRÜSSE Ωmega")).searchText(), QStringLiteral("grüsse ωmega").toUtf8());
}

TEST_F(HistoryFilterTest, QueriesOfEveryLengthAtEveryPlace) {
  const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
  const QList<ClipboardEntry> one{textEntry(1, text)};
  for (qsizetype length : {1, 2, 3, 8, 26}) {
    for (qsizetype at = 0; at + length <= text.size(); ++at) {
      const FilterState found{.searchString = text.mid(at, length).toUpper()};
      ASSERT_EQ(filterHistory(one, found).entries.size(), 1) << at << "+" << length;
    }
  }
  EXPECT_TRUE(filterHistory(one, {.searchString = QStringLiteral("abd")}).entries.isEmpty());
  EXPECT_TRUE(filterHistory(one, {.searchString = text + u'z'}).entries.isEmpty());
  // Long texts, with capitals and non-ASCII letters at every place of a run.
  QString longText;
  for (int i = 0; i < 100; ++i) longText += QStringLiteral("Ab@Z[`z{ ");
  for (qsizetype at : {0, 5, 15, 16, 17, 31, 500, 899}) {
    QString mixed = longText;
    mixed[at] = QChar(u'Ä');
    EXPECT_EQ(textEntry(20, mixed).searchText(), mixed.toLower().toUtf8()) << at;
  }
  EXPECT_EQ(textEntry(21, longText).searchText(), longText.toLower().toUtf8());
  // Beyond ASCII: matches follow characters, not bytes.
  const QList<ClipboardEntry> greek{textEntry(2, QStringLiteral("Ωμέγα"))};
  EXPECT_EQ(filterHistory(greek, {.searchString = QStringLiteral("ΜΈΓ")}).entries.size(), 1);
  EXPECT_TRUE(filterHistory(greek, {.searchString = QStringLiteral("x")}).entries.isEmpty());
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

class FixedStore : public HistoryStore {
public:
  QList<ClipboardEntry> entries;
  QList<ClipboardEntry> loadHistory() override { return entries; }
  QCoro::Task<std::optional<QString>> saveHistory(HistorySave) override { co_return std::nullopt; }
  QString imagesFolder() const override { return {}; }
};

TEST(FilteredHistoryNotifier, FollowsTheHistoryAndTheFilter) {
  FixedStore store;
  store.entries = {textEntry(2, QStringLiteral("beta"), QStringLiteral("zeta")),
                   textEntry(1, QStringLiteral("alpha"), QStringLiteral("Alpha"))};
  HistoryNotifier history(store);
  FilterNotifier filter;
  FilteredHistoryNotifier filtered(history, filter);
  EXPECT_EQ(ids(filtered.state().entries), (QList<qint64>{2, 1}));
  EXPECT_EQ(filtered.sourceAppNames(), (QStringList{"Alpha", "zeta"}));

  filter.setSearchString(QStringLiteral("ALP"));
  EXPECT_EQ(ids(filtered.state().entries), QList<qint64>{1});
  EXPECT_EQ(filtered.state().filter.searchString, QStringLiteral("ALP"));

  ASSERT_TRUE(QCoro::waitFor(history.dispatch(DeleteHistoryEntryAction{1})).ok());
  EXPECT_TRUE(filtered.state().entries.isEmpty());
  EXPECT_EQ(filtered.sourceAppNames(), QStringList{"zeta"});
  filter.setSearchString(QString());
  EXPECT_TRUE(filtered.state().fewEntries);
}

}  // namespace
}  // namespace quorvane
