// The shown entries, diffed by id, with rows growing in and shrinking away on
// a manual clock; and the relative times of the tiles' headers.

#include "screens/history/entry_list_model.h"
#include "i18n/language_settings.h"
#include "platform/testing/manual_clock.h"
#include "screens/history/entry_time_ago.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// One fixed timestamp for all entries, so two entries made with the same id and text do not differ
// by when the test ran.
const QDateTime kTime(QDate(2026, 3, 1), QTime(12, 0));

ClipboardEntry entry(qint64 id, const QString& text = "text") {
  return ClipboardEntry({.id = id, .text = text, .timestamp = kTime});
}

QList<ClipboardEntry> entries(std::initializer_list<qint64> ids) {
  QList<ClipboardEntry> list;
  for (qint64 id : ids) list << entry(id);
  return list;
}

// The ids of the rows, a shrinking one marked with a minus sign after it: "3 2- 1".
std::string rows(const EntryListModel& model) {
  std::string out;
  for (int i = 0; i < model.rowCount(); ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(model.entryAt(i).id());
    if (model.isRemoving(i)) out += '-';
  }
  return out;
}

// The first list has nothing to be compared with, so its rows stand at full height without a move.
// The count of pending timers is checked on the clock itself, beside the model's own
// isAnimating().
TEST(EntryListModel, TheFirstListAppearsAtOnce) {
  ManualClock clock;
  EntryListModel model(clock);
  model.setEntries(entries({3, 2, 1}));
  EXPECT_EQ(rows(model), "3 2 1");
  EXPECT_FALSE(model.isAnimating());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(model.heightFactor(i), 1.0);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(EntryListModel, AnInsertedRowGrowsOver500Ms) {
  ManualClock clock;
  EntryListModel model(clock);
  // This list appears at once; it is needed so that the next one has rows to differ from, and only
  // entry 3 is new.
  model.setEntries(entries({2, 1}));
  int steps = 0;
  QObject::connect(&model, &EntryListModel::heightsChanged, [&] { ++steps; });
  model.setEntries(entries({3, 2, 1}));
  EXPECT_EQ(rows(model), "3 2 1");
  EXPECT_EQ(model.heightFactor(0), 0.0);
  EXPECT_EQ(model.heightFactor(1), 1.0);
  // 250 ms hold 15 whole frames of 16 ms, so more than 10 steps must have been signalled. The
  // curve is at 0.5 here; the bounds around it are kept wide.
  clock.advance(250);
  EXPECT_GT(model.heightFactor(0), 0.2);
  EXPECT_LT(model.heightFactor(0), 0.8);
  EXPECT_GT(steps, 10) << "one step a frame";
  // Now at 499 ms, 1 ms short of the end. The eased factor is within a millionth of 1 but still
  // below it, so the comparison must stay a strict one.
  clock.advance(249);
  EXPECT_LT(model.heightFactor(0), 1.0);
  EXPECT_TRUE(model.isAnimating());
  // 516 ms in all: the 500 ms of the move and one frame of 16 ms, so a frame has come after the
  // end and could stop the timer.
  clock.advance(17);
  EXPECT_EQ(model.heightFactor(0), 1.0);
  EXPECT_FALSE(model.isAnimating());
  EXPECT_EQ(clock.pendingTimers(), 0) << "no timer runs once the rows are still";
}

TEST(EntryListModel, ARemovedRowShrinksWhereItWasAndIsInertUntilGone) {
  ManualClock clock;
  EntryListModel model(clock);
  model.setEntries(entries({4, 3, 2, 1}));
  model.setEntries(entries({4, 2}));
  EXPECT_EQ(rows(model), "4 3- 2 1-");
  EXPECT_EQ(model.data(model.index(1), EntryListModel::RemovingRole).toBool(), true);
  EXPECT_EQ(model.rowOf(3), 1);
  // At 300 of 500 ms the curve is at 0.744, which leaves the shrinking row a factor of 0.256. It
  // keeps its place among the others while it has any height.
  clock.advance(300);
  EXPECT_GT(model.heightFactor(1), 0.0);
  EXPECT_LT(model.heightFactor(1), 0.5);
  EXPECT_EQ(rows(model), "4 3- 2 1-");
  // The total is 516 ms, the move and one more frame. The row itself is dropped then, so its id is
  // no longer found.
  clock.advance(216);
  EXPECT_EQ(rows(model), "4 2");
  EXPECT_EQ(model.rowOf(3), -1);
  EXPECT_FALSE(model.isAnimating());
}

// Each case gives one list and then another without moving the clock, so rows that leave are still
// present and show their minus sign. The expected string thus also fixes where they stand: in "all
// replaced" the leaving 2 and 1 come before the new 5 and 4.
TEST(EntryListModel, DiffsByIdAcrossChanges) {
  const struct {
    const char* name;
    QList<qint64> before, after;
    std::string rows;
  } cases[] = {
      {"new entry at the top", {2, 1}, {3, 2, 1}, "3 2 1"},
      {"removed from the middle", {3, 2, 1}, {3, 1}, "3 2- 1"},
      {"removed first", {3, 2, 1}, {2, 1}, "3- 2 1"},
      {"all replaced", {2, 1}, {5, 4}, "2- 1- 5 4"},
      {"emptied", {2, 1}, {}, "2- 1-"},
      {"moved to the top keeps its row", {3, 2, 1}, {1, 3, 2}, "1 3 2"},
      {"insert and remove at once", {3, 2, 1}, {4, 3, 1}, "4 3 2- 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    EntryListModel model(clock);
    QList<ClipboardEntry> before, after;
    for (qint64 id : c.before) before << entry(id);
    for (qint64 id : c.after) after << entry(id);
    model.setEntries(before);
    model.setEntries(after);
    EXPECT_EQ(rows(model), c.rows);
  }
}

TEST(EntryListModel, AnEntryComingBackWhileItShrinksGrowsAgain) {
  ManualClock clock;
  EntryListModel model(clock);
  model.setEntries(entries({2, 1}));
  model.setEntries(entries({1}));
  clock.advance(250);
  // Half of the 500 ms have passed, so the row is well away from both 0 and 1, and a jump to
  // either end would show in the comparison below.
  const qreal midway = model.heightFactor(0);
  model.setEntries(entries({2, 1}));
  EXPECT_EQ(rows(model), "2 1");
  EXPECT_EQ(model.heightFactor(0), midway) << "turns back from where it was";
  // 520 ms cover a full move of 500 ms and a frame, counted from the moment the entry came back.
  clock.advance(520);
  EXPECT_EQ(model.heightFactor(0), 1.0);
  EXPECT_EQ(rows(model), "2 1");
}

TEST(EntryListModel, RowsThatStartedMovingAtDifferentTimesEachEndTheirOwn500MsLater) {
  ManualClock clock;
  EntryListModel model(clock);
  // The same curve as the model's, so that exact factors can be worked out from the elapsed share
  // of 500 ms.
  const QEasingCurve curve(QEasingCurve::InOutCubic);
  model.setEntries(entries({3, 2, 1}));
  model.setEntries(entries({4, 3, 2, 1}));
  clock.advance(300);
  // 4 still grows; 2 leaves and 0 comes, at the bottom.
  model.setEntries(entries({4, 3, 1, 0}));
  EXPECT_EQ(rows(model), "4 3 2- 1 0");
  // Entry 4 came at 0 ms and it is now 300 ms, so its progress is 300 / 500 = 0.6. The rows 2 and
  // 0 start their moves at this moment, at the full and the zero height.
  EXPECT_DOUBLE_EQ(model.heightFactor(model.rowOf(4)), curve.valueForProgress(0.6));
  EXPECT_DOUBLE_EQ(model.heightFactor(model.rowOf(2)), 1.0);
  EXPECT_DOUBLE_EQ(model.heightFactor(model.rowOf(0)), 0.0);
  // At 500 ms entry 4 is done, while 2 and 0 are 200 ms into their moves: progress 0.4, where the
  // curve is at 0.256. So 2 has 0.744 of its height left and 0 has reached 0.256.
  clock.advance(200);
  EXPECT_EQ(model.heightFactor(model.rowOf(4)), 1.0) << "grown 500 ms after it came";
  EXPECT_DOUBLE_EQ(model.heightFactor(model.rowOf(2)), 1.0 - curve.valueForProgress(0.4));
  EXPECT_DOUBLE_EQ(model.heightFactor(model.rowOf(0)), curve.valueForProgress(0.4));
  EXPECT_EQ(rows(model), "4 3 2- 1 0");
  // At 799 ms the later moves, which end at 300 + 500 = 800 ms, have 1 ms to go.
  clock.advance(299);
  EXPECT_EQ(rows(model), "4 3 2- 1 0");
  EXPECT_GT(model.heightFactor(model.rowOf(2)), 0.0);
  EXPECT_LT(model.heightFactor(model.rowOf(0)), 1.0);
  // 800 ms is also 50 whole frames of 16 ms from the first change, so other times chosen for this
  // test may need a frame of slack before a row is gone.
  clock.advance(1);
  EXPECT_EQ(rows(model), "4 3 1 0") << "gone 500 ms after it left";
  EXPECT_EQ(model.heightFactor(model.rowOf(0)), 1.0);
  EXPECT_FALSE(model.isAnimating());
}

// The id stays the same and only the text differs, so the row is kept: the new text shows at once
// and nothing moves.
TEST(EntryListModel, AKeptEntryTakesItsNewFields) {
  ManualClock clock;
  EntryListModel model(clock);
  model.setEntries({entry(1, "old")});
  model.setEntries({entry(1, "new")});
  EXPECT_EQ(model.entryAt(0).text(), "new");
  EXPECT_FALSE(model.isAnimating());
  EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "new");
}

// The rows read their entries through the lists they are given, as a search
// keeps them: places in the history. A row shrinking away still reads its
// entry, as it was, after its list, and the history it was kept from, are
// given up and replaced.
TEST(EntryListModel, ShrinkingRowsReadTheirEntriesAfterTheirListsAreGone) {
  ManualClock clock;
  EntryListModel model(clock);
  QList<ClipboardEntry> history{entry(5, "five"), entry(4, "four"), entry(3, "three"), entry(2, "two"),
                                entry(1, "one")};
  model.setEntries(FilteredEntries(history, {0, 1, 2, 3, 4}));
  // The numbers are places in the history, not ids: places 1 and 3 hold the entries 4 and 2, so 5,
  // 3 and 1 start to shrink.
  model.setEntries(FilteredEntries(history, {1, 3}));
  EXPECT_EQ(rows(model), "5- 4 3- 2 1-");
  clock.advance(100);
  // A new copy arrives and the oldest entry is trimmed while rows still leave.
  const QList<ClipboardEntry> next{entry(6, "six"), history[0], history[1], history[2], history[3]};
  // Gives up the test's own hold on the first history. Entry 1 is not in `next` either, so its row
  // can read its text only through what the model kept.
  history = {};
  // In `next` the places 0, 2 and 4 hold 6, 4 and 2. Entries 5 and 3 are in this history but not
  // shown, so they go on shrinking.
  model.setEntries(FilteredEntries(next, {0, 2, 4}));
  EXPECT_EQ(rows(model), "5- 6 4 3- 2 1-");
  const struct {
    qint64 id;
    const char* text;
  } expected[] = {{5, "five"}, {6, "six"}, {4, "four"}, {3, "three"}, {2, "two"}, {1, "one"}};
  for (const auto& e : expected) {
    EXPECT_EQ(model.entryAt(model.rowOf(e.id)).text(), e.text) << e.id;
    EXPECT_EQ(model.data(model.index(model.rowOf(e.id)), Qt::DisplayRole).toString(), e.text) << e.id;
  }
  // At 620 ms both the rows that left at 0 ms and entry 6, which came at 100 ms, have finished.
  clock.advance(520);
  EXPECT_EQ(rows(model), "6 4 2");
  EXPECT_FALSE(model.isAnimating());
}

// Tables of the three languages the tests read, made once.
class TimeAgoTest : public ::testing::Test {
 protected:
  static std::shared_ptr<const AppTexts> table(AppLocale locale) {
    // Made on the first call and shared by later ones; it is not deleted, so it lasts until the
    // process ends. The wait blocks until the table is loaded, as the tests need it at once.
    static LanguageSettings* settings = new LanguageSettings();
    return QCoro::waitFor(settings->buildAppTextsAfterLoading(locale));
  }
};

TEST_F(TimeAgoTest, BoundariesInEnglishRussianAndArabic) {
  const auto en = table(AppLocale::en), ru = table(AppLocale::ru), ar = table(AppLocale::ar);
  constexpr qint64 kMinute = 60, kHour = 3600, kDay = 86400;
  // Units are rounded down and the largest that fits is used: 59 min 59 s is still 59 minutes, 29
  // days are 4 weeks, and 364 days are 12 months of 30 days. The counts also reach different
  // plural forms: Russian 21 takes the form of 1, and Arabic has a form of its own for 2.
  const struct {
    qint64 seconds;
    const char* en;
    const char* ru;
    const char* ar;
  } cases[] = {
      {-30, "1 minute", "1 минута", "دقيقة واحدة"},  // a timestamp ahead of the clock
      {0, "1 minute", "1 минута", "دقيقة واحدة"},
      {10, "1 minute", "1 минута", "دقيقة واحدة"},  // never 0
      {2 * kMinute, "2 minutes", "2 минуты", "دقيقتان"},
      {5 * kMinute, "5 minutes", "5 минут", "5 دقائق"},
      {21 * kMinute, "21 minutes", "21 минута", "21 دقيقة"},
      {59 * kMinute + 59, "59 minutes", "59 минут", "59 دقيقة"},
      {60 * kMinute, "1 hour", "1 час", "ساعة واحدة"},
      {23 * kHour + 59 * kMinute, "23 hours", "23 часа", "23 ساعة"},
      {24 * kHour, "1 day", "1 день", "يوم واحد"},
      {6 * kDay, "6 days", "6 дней", "6 أيام"},
      {7 * kDay, "1 week", "1 неделя", "أسبوع واحد"},
      {29 * kDay, "4 weeks", "4 недели", "4 أسابيع"},
      {30 * kDay, "1 month", "1 месяц", "شهر واحد"},
      {364 * kDay, "12 months", "12 месяцев", "12 شهرًا"},
      {365 * kDay, "1 year", "1 год", "سنة واحدة"},
      {5 * 365 * kDay, "5 years", "5 лет", "5 سنوات"},
  };
  const QDateTime now(QDate(2026, 12, 31), QTime(13, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // A negative number of seconds puts the stamp after `now`, which is how the case of -30 gets a
    // timestamp in the future.
    const QDateTime stamp = now.addSecs(-c.seconds);
    EXPECT_EQ(formatTimeAgo(*en, stamp, now), QString::fromUtf8(c.en));
    EXPECT_EQ(formatTimeAgo(*ru, stamp, now), QString::fromUtf8(c.ru));
    EXPECT_EQ(formatTimeAgo(*ar, stamp, now), QString::fromUtf8(c.ar));
  }
  // A timestamp in UTC against local time: the elapsed time is the same.
  EXPECT_EQ(formatTimeAgo(*en, now.toUTC().addSecs(-3 * kHour), now), "3 hours");
}

}  // namespace
}  // namespace quorvane
