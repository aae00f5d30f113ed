/*
 * Checks which entries a filter pass keeps and in what order, and that a search follows the rule
 * text.left(4096).toLower().contains(query). Expected results come from hand-written tables, from
 * that rule worked out with Qt's own calls, or from a fresh filterHistory() pass that
 * refilterHistory() has to equal. The fixture's list is built anew for each test, so a test may
 * append to it. The last two tests join a memory store, a HistoryNotifier and a FilterNotifier to
 * a FilteredHistoryNotifier and read its state after an action or a new search.
 */
#include "history/history_filter.h"
#include "history/filtered_history.h"

#include "history/content_hash.h"
#include "history/testing/memory_history_store.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Fixed and in UTC, so that no result depends on the clock or time zone of the machine.
const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// The hash comes from the UTF-8 text, so two entries with the same text share a hash whatever
// their ids. The timestamp is kTime plus id seconds: a higher id means a later entry.
ClipboardEntry textEntry(qint64 id, const QString& text, const QString& app = {}, bool favorite = false) {
  return ClipboardEntry({.id = id,
                         .text = text,
                         .hash = contentHash(text.toUtf8()),
                         .appName = app,
                         .isFavorite = favorite,
                         .timestamp = kTime.addSecs(id)});
}

// Reduces a result to its ids, so that one comparison checks both which entries were kept and
// their order.
QList<qint64> ids(const FilteredEntries& entries) {
  QList<qint64> out;
  for (const auto& e : entries) out.append(e.id());
  return out;
}

// Entry 2 has its needle at index 4096, the first unit past the searched part. Entry 3 is an image
// whose text would match "abc" if it were searched. Entry 4 matches through its file names alone,
// one of a file and one of a directory, and entry 5 is the one without an app name.
class HistoryFilterTest : public ::testing::Test {
 protected:
  QList<ClipboardEntry> history{
      textEntry(1, QStringLiteral("Some abc here"), QStringLiteral("Editor")),
      textEntry(2, QString(kSearchTextLength, u'x') + QStringLiteral("needle"), QStringLiteral("Editor")),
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

// An unset filterAppName lets all names through, while one set to an empty string asks for entries
// without a name and keeps 5 alone. Filters add up: "abc" by itself keeps 1 and 4, and with the
// files type only 4 is left.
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
      {"files type and search",
       {.searchString = QStringLiteral("abc"), .filterTypeIndex = int(ClipboardEntryType::files)},
       {4}},
      {"all at once",
       {.searchString = QStringLiteral("abc"),
        .filterAppName = QStringLiteral("Files"),
        .filterTypeIndex = int(ClipboardEntryType::files),
        .filterFavorites = true},
       {4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(filterHistory(history, c.filter).entries), c.expected) << c.name;
  }
}

// The flag needs all its conditions at once. An empty history sets it, two entries already clear
// it, and with a single entry either a favourites filter or a search clears it, even when the
// result is empty.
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
  const QList<ClipboardEntry> before{textEntry(1, QStringLiteral("my secret")), textEntry(2, QStringLiteral("other"))};
  EXPECT_EQ(ids(filterHistory(before, secret).entries), (QList<qint64>{1}));

  // The same ids with another text under id 1. The search for the old text must now miss and the
  // one for the new text must hit, which shows that the text searched belongs to the new entry.
  const QList<ClipboardEntry> after{textEntry(1, QStringLiteral("groceries")), textEntry(2, QStringLiteral("other"))};
  EXPECT_EQ(ids(filterHistory(after, secret).entries), QList<qint64>{});
  EXPECT_EQ(ids(filterHistory(after, {.searchString = QStringLiteral("groc")}).entries), (QList<qint64>{1}));
}

TEST_F(HistoryFilterTest, ASearchTextIsKeptWithItsEntry) {
  const ClipboardEntry entry = textEntry(9, QStringLiteral("Mixed CASE"));
  // The address is kept, not just the value: lower-casing the text again for a copy would give
  // equal bytes in another place.
  const QByteArray* first = &entry.searchText();
  EXPECT_EQ(*first, QByteArray("mixed case"));
  const ClipboardEntry copy = entry;
  EXPECT_EQ(&copy.searchText(), first) << "copies share it";
  // A copy that gets another text must not take over the shared bytes, or searches would match the
  // old text.
  EXPECT_EQ(entry.copyWith({.text = QStringLiteral("Other")}).searchText(), QByteArray("other"));
  // Letters beyond ASCII are lowered too, and the result is held as UTF-8: Ü and Ω become ü and ω,
  // while ß is lower case already.
  EXPECT_EQ(textEntry(10, QStringLiteral("GRÜSSE Ωmega")).searchText(), QStringLiteral("grüsse ωmega").toUtf8());
}

TEST_F(HistoryFilterTest, QueriesOfEveryLengthAtEveryPlace) {
  const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
  const QList<ClipboardEntry> one{textEntry(1, text)};
  for (qsizetype length : {1, 2, 3, 8, 26}) {
    // The bound includes the match that ends on the last letter: length 1 gives 26 places, length
    // 8 gives 19 and length 26 just one.
    for (qsizetype at = 0; at + length <= text.size(); ++at) {
      const FilterState found{.searchString = text.mid(at, length).toUpper()};
      ASSERT_EQ(filterHistory(one, found).entries.size(), 1) << at << "+" << length;
    }
  }
  EXPECT_TRUE(filterHistory(one, {.searchString = QStringLiteral("abd")}).entries.isEmpty());
  for (qsizetype length = 2; length <= text.size(); ++length) {
    // One wrong character, the last or one in the middle, must spoil the match. For length 8 these
    // are places 7 and 4. As '#' is nowhere in the text, the changed query cannot match elsewhere
    // either.
    for (const qsizetype wrong : {length - 1, length / 2}) {
      QString query = text.left(length);
      query[wrong] = u'#';
      EXPECT_TRUE(filterHistory(one, {.searchString = query}).entries.isEmpty()) << query.toStdString();
    }
  }
  // 27 characters against 26: the whole text agrees and the query still goes on, so reaching the
  // end of the text must not count as a match.
  EXPECT_TRUE(filterHistory(one, {.searchString = text + u'z'}).entries.isEmpty());
  // Long texts, with capitals and non-ASCII letters at every place of a run.
  QString longText;
  // Nine characters a hundred times make 900, so 899 below is the last index. In ASCII, @ and [
  // are the neighbours of A and Z, and ` and { those of a and z: a letter range that is off by one
  // would change one of them.
  for (int i = 0; i < 100; ++i) longText += QStringLiteral("Ab@Z[`z{ ");
  for (qsizetype at : {0, 5, 15, 16, 17, 31, 500, 899}) {
    // The Ä takes one UTF-16 unit but two UTF-8 bytes, so what follows it stands one byte further
    // on than its index in the string.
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

// An ASCII search reads a text's own characters; it must find exactly what a
// search of the lower-cased text finds, at every place of a long text.
TEST(SearchMatching, AsciiQueriesMatchAsTheLowerCaseTextWould) {
  QString padding;
  for (int i = 0; i < 40; ++i) padding += QStringLiteral("Ab@Z[`z{ ");
  // @ and ` differ only in the bit 0x20 that separates A from a, and so do [ and {, so setting
  // that bit blindly would make them equal. `found` is written by hand except for the dotted
  // capital I, where toLower() decides. Queries have to be in lower case here, since the rule
  // below compares them as they stand.
  const struct {
    const char* name;
    QString text;
    QString query;
    bool found;
  } cases[] = {
      {"upper-case text", QStringLiteral("HELLO World"), QStringLiteral("hello w"), true},
      {"a letter's case bit does not make punctuation match", QStringLiteral("a@b [x] {y}"), QStringLiteral("a`b"),
       false},
      {"brackets are not braces", QStringLiteral("[x]"), QStringLiteral("{x}"), false},
      {"digits and symbols exactly", QStringLiteral("Order #1234-B"), QStringLiteral("#1234-b"), true},
      {"the Kelvin sign lowers to k", QStringLiteral("273 \u212Aelvin"), QStringLiteral("kelvin"), true},
      {"a dotted capital I lowers to i", QStringLiteral("\u0130stanbul"), QStringLiteral("istanbul"),
       QStringLiteral("\u0130stanbul").toLower().contains(QStringLiteral("istanbul"))},
      {"other letters do not lower to ASCII", QStringLiteral("\u00C5ngstr\u00F6m"), QStringLiteral("angstr"), false},
      {"a match after other letters", QStringLiteral("gr\u00FC\u00DFe ABC"), QStringLiteral("abc"), true},
      {"a query longer than the text", QStringLiteral("ab"), QStringLiteral("abc"), false},
  };
  for (const auto& c : cases) {
    // Alone, after 360 other characters, and between two such runs, so that the text is tried at
    // the start, at the end and in the middle of a longer one.
    for (const QString& text : {c.text, padding + c.text, padding + c.text + padding}) {
      const bool expected = text.left(kSearchTextLength).toLower().contains(c.query);
      const QList<ClipboardEntry> one{textEntry(1, text)};
      EXPECT_EQ(!filterHistory(one, {.searchString = c.query}).entries.isEmpty(), expected)
          << c.name << " at " << (text.size() - c.text.size());
      // For the bare text the rule itself is held against the hand-written answer, so a table row
      // that disagrees with toLower() shows up.
      if (text == c.text) {
        EXPECT_EQ(expected, c.found) << c.name;
      }
    }
  }
  // At every end position within the searched part, and just past it.
  const QString text = padding + padding;
  // The step of 7 has no factor in common with the nine-character run, so the marker falls on each
  // place of the run in turn. The padding has no q, r or s, so a hit can only be the marker.
  for (qsizetype at = 0; at + 3 <= text.size(); at += 7) {
    QString marked = text;
    marked.replace(at, 3, QStringLiteral("QRS"));
    const QList<ClipboardEntry> one{textEntry(1, marked)};
    EXPECT_EQ(filterHistory(one, {.searchString = QStringLiteral("qrs")}).entries.size(), 1) << at;
  }
  // Q is at 4094, R at 4095 and S at 4096, the first unit outside. So "qrs" must miss, while "xq",
  // which ends at 4094, still matches.
  const QString past = QString(kSearchTextLength - 2, u'x') + QStringLiteral("QRS");
  EXPECT_TRUE(filterHistory({textEntry(1, past)}, {.searchString = QStringLiteral("qrs")}).entries.isEmpty());
  EXPECT_EQ(filterHistory({textEntry(1, past)}, {.searchString = QStringLiteral("xq")}).entries.size(), 1);
}

// The searched part ends after 4096 UTF-16 units whatever the characters
// before take in bytes, and the two characters that lower-case into ASCII
// count wherever they stand.
TEST(SearchMatching, TheSearchedPartAndTheCharactersThatLowerIntoAscii) {
  // Characters of one, two, three and four UTF-8 bytes. The last one also takes two UTF-16 units,
  // so it can lie across the end of the searched part.
  const QString kinds[] = {QStringLiteral("x"), QStringLiteral("\u00FC"), QStringLiteral("\u20AC"),
                           QStringLiteral("\U0001F600")};
  for (const QString& kind : kinds) {
    // `end` is the index just after the S and runs from 4094 to 4097. Up to 4096 the marker lies
    // inside the searched part; at 4097 its S is outside.
    for (qsizetype end = kSearchTextLength - 2; end <= kSearchTextLength + 1; ++end) {
      QString text;
      while (text.size() + kind.size() <= end - 3) text += kind;
      // Tops up with y where a two-unit character no longer fits: for end 4094 the marker starts
      // at 4091, of which 4090 units are pairs and one is the y.
      text += QString(end - 3 - text.size(), u'y');
      // The character after the marker matters as well: with end 4095 a two-unit character takes
      // 4095 and 4096, so the searched part stops in the middle of the pair, and the marker before
      // it must still be found.
      text += QStringLiteral("QRS") + kind;
      const bool expected = text.left(kSearchTextLength).toLower().contains(QStringLiteral("qrs"));
      EXPECT_EQ(filterHistory({textEntry(1, text)}, {.searchString = QStringLiteral("qrs")}).entries.size(),
                expected ? 1 : 0)
          << kind.size() << " units of U+" << int(kind.front().unicode()) << ", ending at " << end;
    }
  }
  // A match across the 4096th byte, inside the searched part or not.
  for (qsizetype at = kSearchTextLength - 6; at <= kSearchTextLength - 2; ++at) {
    // The leading ü is one unit but two bytes, so Q stands at byte `at` and at index at - 1. For
    // at 4094 the S is at byte 4096, past the first 4096 bytes, but at index 4095, so it still
    // counts.
    const QString text = QStringLiteral("\u00FC") + QString(at - 2, u'y') + QStringLiteral("QRS");
    const bool expected = text.left(kSearchTextLength).toLower().contains(QStringLiteral("qrs"));
    EXPECT_EQ(filterHistory({textEntry(1, text)}, {.searchString = QStringLiteral("qrs")}).entries.size(),
              expected ? 1 : 0)
        << "at byte " << at;
  }
  QString padding;
  for (int i = 0; i < 10; ++i) padding += QStringLiteral("Ab@Z[`z{ ");
  for (const QString& special : {QStringLiteral("\u212A"), QStringLiteral("\u0130")}) {
    QList<QString> texts;
    for (qsizetype at = 0; at < 70; ++at) {
      // The é puts another character beyond ASCII right before the special one, and the growing
      // padding moves both through the text one place at a time. The second form ends just after
      // "ey", so a match may touch the end of the text.
      texts.append(padding.left(at) + QStringLiteral("\u00E9") + special + QStringLiteral("ey") + padding);
      texts.append(padding.left(at) + QStringLiteral("\u00E9") + special + QStringLiteral("ey"));
    }
    // Across the end of the first 4096 bytes and of the searched part.
    for (qsizetype at = kSearchTextLength - 4; at <= kSearchTextLength; ++at) {
      // With at 4094 the special character and the e are searched but the y is not, so the Kelvin
      // text matches "k" and not "key". With at 4096 the special character itself is outside.
      texts.append(QString(at, u'x') + special + QStringLiteral("ey"));
    }
    for (const QString& text : texts) {
      for (const QString& query :
           {QStringLiteral("k"), QStringLiteral("key"), QStringLiteral("iey"), QStringLiteral("ab@z")}) {
        // The query "ab@z" does not touch the special character; it checks that the plain text
        // around it is still searched. In the form without padding behind, it can match only once
        // `at` is 4 or more.
        const bool expected = text.left(kSearchTextLength).toLower().contains(query);
        EXPECT_EQ(filterHistory({textEntry(1, text)}, {.searchString = query}).entries.size(), expected ? 1 : 0)
            << query.toStdString() << " with U+" << int(special.front().unicode()) << " at " << text.indexOf(special);
      }
    }
  }
}

TEST(SourceAppNames, SortedCaseInsensitivelyEmptyLast) {
  QList<ClipboardEntry> history;
  qint64 id = 0;
  // Five entries give four names: the second zeta adds nothing, and the entry without a name still
  // yields an empty string.
  for (const char* app : {"zeta", "", "Alpha", "zeta", "beta"}) {
    history.append(textEntry(++id, QStringLiteral("t"), QString::fromUtf8(app)));
  }
  EXPECT_EQ(sourceAppNames(history), (QStringList{"Alpha", "beta", "zeta", ""}));
}

TEST(FilterStateRecord, CopyCanClearTheOptionalFields) {
  const FilterState state{
      .searchString = QStringLiteral("q"), .filterAppName = QStringLiteral("App"), .filterTypeIndex = 1};
  // A field given as an empty optional is cleared, while a field left out keeps its value. So one
  // copy can drop the app name and the type and leave the search text alone.
  const FilterState cleared =
      state.copyWith({.filterAppName = std::optional<QString>(), .filterTypeIndex = std::optional<int>()});
  EXPECT_EQ(cleared, FilterState{.searchString = QStringLiteral("q")});
  EXPECT_EQ(state.copyWith({.filterFavorites = true}).filterAppName, QStringLiteral("App"));
  EXPECT_TRUE(state.toMap().value("filterTypeIndex").isValid());
  EXPECT_TRUE(cleared.toMap().value("filterAppName").isNull());
}

TEST_F(HistoryFilterTest, ANarrowingChangeFiltersTheLastResultAlone) {
  const QString smile = QStringLiteral("\U0001F600");
  history.append(textEntry(6, QStringLiteral("grin ") + smile, QStringLiteral("Editor")));
  history.append(textEntry(7, QStringLiteral("lone \uFFFD mark"), QStringLiteral("Editor")));
  // `narrows` is the answer expected for the change from `previous` to `next`. " ABC" narrows "b"
  // because the texts are compared trimmed and in lower case. The first unit of a surrogate pair
  // is contained in the pair but is no character by itself, so that step does not count as
  // narrowing.
  const struct {
    const char* name;
    FilterState previous, next;
    bool narrows;
  } cases[] = {
      {"a longer search", {.searchString = QStringLiteral("ab")}, {.searchString = QStringLiteral("abc")}, true},
      {"a search inside the new one",
       {.searchString = QStringLiteral("b")},
       {.searchString = QStringLiteral(" ABC")},
       true},
      {"a first search", {}, {.searchString = QStringLiteral("a")}, true},
      {"a shorter search", {.searchString = QStringLiteral("abc")}, {.searchString = QStringLiteral("ab")}, false},
      {"another search", {.searchString = QStringLiteral("abc")}, {.searchString = QStringLiteral("pla")}, false},
      {"favourites on",
       {.searchString = QStringLiteral("a")},
       {.searchString = QStringLiteral("a"), .filterFavorites = true},
       true},
      {"favourites off", {.filterFavorites = true}, {}, false},
      {"an app chosen", {}, {.filterAppName = QStringLiteral("Editor")}, true},
      {"another app", {.filterAppName = QStringLiteral("Editor")}, {.filterAppName = QStringLiteral("Files")}, false},
      {"the app cleared", {.filterAppName = QStringLiteral("Editor")}, {}, false},
      {"a type chosen",
       {.searchString = QStringLiteral("a")},
       {.searchString = QStringLiteral("a"), .filterTypeIndex = 2},
       true},
      {"the type cleared", {.filterTypeIndex = 2}, {}, false},
      {"half of a surrogate pair, then the pair", {.searchString = smile.left(1)}, {.searchString = smile}, false},
  };
  // Changes that do not narrow are compared with a full pass as well, since there the previous
  // result may lack entries that `next` keeps. From "abc" to "pla", entry 5 has to appear although
  // the first result was 1 and 4.
  for (const auto& c : cases) {
    EXPECT_EQ(narrowsFilter(c.next, c.previous), c.narrows) << c.name;
    const FilteredHistory previous = filterHistory(history, c.previous);
    const FilteredHistory expected = filterHistory(history, c.next);
    const FilteredHistory narrowed = refilterHistory(previous, history, c.next);
    EXPECT_EQ(ids(narrowed.entries), ids(expected.entries)) << c.name;
    EXPECT_EQ(narrowed.fewEntries, expected.fewEntries) << c.name;
    EXPECT_EQ(narrowed.filter, c.next) << c.name;
  }
  // The few-entries flag still counts the whole history.
  const QList<ClipboardEntry> one = history.mid(0, 1);
  // The seven entries above leave the flag false in each case; one entry without a filter is where
  // it has to come out true.
  EXPECT_TRUE(refilterHistory(filterHistory(one, {}), one, {}).fewEntries);
}

// The last pass's places and hits belong to the list it was made from: over
// any other list a narrowing change is what a fresh pass over that list
// finds.
TEST_F(HistoryFilterTest, ANarrowingChangeOverAnotherListFiltersThatList) {
  history.append(textEntry(6, QStringLiteral("abc at the end"), QStringLiteral("Editor"), true));
  QList<ClipboardEntry> reversed(history.rbegin(), history.rend());
  QList<ClipboardEntry> longer = history;
  longer.prepend(textEntry(7, QStringLiteral("a new abc"), QStringLiteral("Editor")));
  // Each list upsets remembered places in its own way: mid(2) moves entry 3 from place 2 to 0, the
  // reversed list has the same entries at other places, the longer one shifts them by one, and the
  // empty one has no place to read.
  const struct {
    const char* name;
    QList<ClipboardEntry> other;
  } lists[] = {
      {"the oldest entries gone", history.mid(2)},
      {"the same entries in another order", reversed},
      {"a new entry in front", longer},
      {"no entries", {}},
  };
  // Each change, then a further keystroke that narrows the result over the
  // other list.
  const struct {
    // `further` narrows `next` in turn. In the last row "b" grows to "abc", so the longer match
    // starts one character before the shorter one.
    FilterState previous, next, further;
  } changes[] = {
      {{.searchString = QStringLiteral("a")},
       {.searchString = QStringLiteral("ab")},
       {.searchString = QStringLiteral("abc")}},
      {{.searchString = QStringLiteral("a")},
       {.searchString = QStringLiteral("a"), .filterFavorites = true},
       {.searchString = QStringLiteral("ab"), .filterFavorites = true}},
      {{.filterAppName = QStringLiteral("Editor")},
       {.searchString = QStringLiteral("ab"), .filterAppName = QStringLiteral("Editor")},
       {.searchString = QStringLiteral("abc"), .filterAppName = QStringLiteral("Editor")}},
      {{}, {.searchString = QStringLiteral("b")}, {.searchString = QStringLiteral("abc")}},
  };
  for (const auto& list : lists) {
    for (const auto& change : changes) {
      const FilteredHistory previous = filterHistory(history, change.previous);
      const FilteredHistory narrowed = refilterHistory(previous, list.other, change.next);
      const FilteredHistory expected = filterHistory(list.other, change.next);
      EXPECT_EQ(ids(narrowed.entries), ids(expected.entries))
          << list.name << ", \"" << change.next.searchString.toStdString() << "\"";
      EXPECT_EQ(narrowed.fewEntries, expected.fewEntries) << list.name;
      // `narrowed` belongs to list.other, so this step may build on it. What it carries has to
      // describe that list, with nothing left over from `previous`.
      EXPECT_EQ(ids(refilterHistory(narrowed, list.other, change.further).entries),
                ids(filterHistory(list.other, change.further).entries))
          << list.name << ", then \"" << change.further.searchString.toStdString() << "\"";
    }
  }
}

// Each keystroke searches on from where the last query was found; what it
// keeps must be what a fresh search of the history keeps, wherever in a text
// the earlier query first matched.
TEST(SearchMatching, EveryKeystrokeKeepsWhatAFreshSearchKeeps) {
  QString padding;
  for (int i = 0; i < 40; ++i) padding += QStringLiteral("Ab@Z[`z{ ");
  // One UTF-16 unit and three UTF-8 bytes, but a single byte once lowered to k, so byte places in
  // the text and in its lower-case form differ after it.
  const QString kelvin = QStringLiteral("\u212A");
  // Entry 2 has "pass" at 0 but "passw" only at 11, so looking at the remembered place alone is
  // not enough. In entry 7, 4090 x and "passwo" fill the 4096 characters exactly: it stays up to
  // "passwo" and drops out at "passwor".
  const QList<ClipboardEntry> history{
      textEntry(1, QStringLiteral("password")),
      textEntry(2, QStringLiteral("pass, then PASSWORD")),  // the first "pass" is not the word
      textEntry(3, padding + QStringLiteral("pas ") + padding + QStringLiteral("Password")),
      textEntry(4, QStringLiteral("passage ") + kelvin + QStringLiteral("ey words")),  // lowers to "key"
      textEntry(5, QStringLiteral("pa") + kelvin + QStringLiteral(" passwords")),
      textEntry(6, QStringLiteral("gr\u00FC\u00DFe aus M\u00FCnchen, gr\u00FCn")),
      textEntry(7, QString(kSearchTextLength - 6, u'x') + QStringLiteral("passwo") + QStringLiteral("rd")),
      textEntry(8, QStringLiteral("sword and word, a crossword"), QStringLiteral("Editor"), true),
      ClipboardEntry({.id = 9,
                      .files = {{"/home/u/Passwords.kdbx", false}, {"/home/u/Gr\u00FCn/", true}},
                      .hash = 9,
                      .isFavorite = true,
                      .timestamp = kTime}),
      textEntry(10, QStringLiteral("\u0130stanbul passport"), QStringLiteral("Editor")),
      // The first match early, the longer query's only past the text's first
      // 4096 bytes, still within its first 4096 characters.
      textEntry(11, QStringLiteral("pas ") + QString(3000, u'\u00E9') + QStringLiteral(" password")),
  };
  const auto typed = [](std::initializer_list<const char*> steps) {
    QList<FilterState> states;
    for (const char* step : steps) states.append({.searchString = QString::fromUtf8(step)});
    return states;
  };
  // Favourites come on in the same step that lengthens the search to "word", which leaves 8 and 9.
  // Then "words" leaves 9 alone, through Passwords.kdbx.
  QList<FilterState> withFavourites = typed({"w", "wo", "wor"});
  withFavourites.append({.searchString = QStringLiteral("word"), .filterFavorites = true});
  withFavourites.append({.searchString = QStringLiteral("words"), .filterFavorites = true});
  // Typing at the front moves the match to the left: in "password", "word" is at 4 but "sword" at
  // 3, so going only forward from the last hit would miss it.
  const struct {
    const char* name;
    QList<FilterState> steps;
  } cases[] = {
      {"typed on at the end", typed({"p", "pa", "pas", "pass", "passw", "passwo", "passwor", "password"})},
      {"typed on at the front", typed({"d", "rd", "ord", "word", "sword", "ssword"})},
      {"in capitals", typed({"P", "PA", "PAS", "PASS"})},
      {"through a Kelvin sign", typed({"e", "ey", "key", "key ", "key w"})},
      {"past a Kelvin sign", typed({"pa", "pas", "pass"})},
      {"on to a letter beyond ASCII", typed({"gr", "gr\u00FC", "gr\u00FCn", "gr\u00FCne"})},
      {"beyond ASCII on to ASCII", typed({"\u00FC", "\u00FCn", "m\u00FCn", "m\u00FCnchen"})},
      {"up to the end of the searched part", typed({"wo", "word", "sword"})},
      {"into a dotted capital I", typed({"stan", "istan", "istanbul"})},
      {"with favourites turned on", withFavourites},
  };
  for (const auto& c : cases) {
    FilteredHistory last = filterHistory(history, {});
    for (const FilterState& step : c.steps) {
      // `last` is carried from step to step, so a wrong place kept by one step can spoil a later
      // one. The fresh pass beside it shares nothing with that chain.
      last = refilterHistory(last, history, step);
      EXPECT_EQ(ids(last.entries), ids(filterHistory(history, step).entries))
          << c.name << " at \"" << step.searchString.toStdString() << "\"";
    }
  }
}

TEST(FilteredHistoryNotifier, FollowsTheHistoryAndTheFilter) {
  MemoryHistoryStore store;
  // The store is filled first because HistoryNotifier loads it in its constructor.
  store.stored = {textEntry(2, QStringLiteral("beta"), QStringLiteral("zeta")),
                  textEntry(1, QStringLiteral("alpha"), QStringLiteral("Alpha"))};
  HistoryNotifier history(store);
  FilterNotifier filter;
  FilteredHistoryNotifier filtered(history, filter);
  EXPECT_EQ(ids(filtered.state().entries), (QList<qint64>{2, 1}));
  EXPECT_EQ(filtered.sourceAppNames(), (QStringList{"Alpha", "zeta"}));

  filter.setSearchString(QStringLiteral("ALP"));
  EXPECT_EQ(ids(filtered.state().entries), QList<qint64>{1});
  // Matching ignores case, but the filter state keeps the search as it was typed.
  EXPECT_EQ(filtered.state().filter.searchString, QStringLiteral("ALP"));

  // waitFor() returns once the action is saved and committed, so the state can be read straight
  // after. "beta" is still in the history then, but the search for "ALP" hides it.
  ASSERT_TRUE(QCoro::waitFor(history.dispatch(DeleteHistoryEntryAction{1})).ok());
  EXPECT_TRUE(filtered.state().entries.isEmpty());
  // The names come from the whole history: zeta is listed though its entry is hidden, and Alpha
  // goes with its last entry.
  EXPECT_EQ(filtered.sourceAppNames(), QStringList{"zeta"});
  filter.setSearchString(QString());
  EXPECT_TRUE(filtered.state().fewEntries);
}

// Typing narrows the last result; a history change in between makes the next
// keystroke look at the whole history again.
TEST(FilteredHistoryNotifier, TypingAfterAHistoryChangeSeesTheNewEntries) {
  MemoryHistoryStore store;
  store.stored = {textEntry(1, QStringLiteral("alpha"))};
  HistoryNotifier history(store);
  FilterNotifier filter;
  FilteredHistoryNotifier filtered(history, filter);
  filter.setSearchString(QStringLiteral("b"));
  // The result is empty here, so "beta" cannot be found below by narrowing it; that takes a look
  // at the changed history.
  EXPECT_TRUE(filtered.state().entries.isEmpty());
  const Result<void> added = QCoro::waitFor(history.dispatch(
      AddHistoryEntryAction{.id = 2, .text = QStringLiteral("beta"), .hash = 2, .timestamp = kTime, .maxHistory = 10}));
  ASSERT_TRUE(added.ok());
  EXPECT_EQ(ids(filtered.state().entries), QList<qint64>{2});
  filter.setSearchString(QStringLiteral("be"));
  EXPECT_EQ(ids(filtered.state().entries), QList<qint64>{2});
  // "al" does not contain "be", so this is no narrowing, and the entry that the last two searches
  // left out has to come back.
  filter.setSearchString(QStringLiteral("al"));
  EXPECT_EQ(ids(filtered.state().entries), QList<qint64>{1});
}

}  // namespace
}  // namespace quorvane
