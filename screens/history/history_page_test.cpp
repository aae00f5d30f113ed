/*
 * Drives the history screen from outside and checks what comes back: key events, list signals and
 * direct calls go in, and the page's accessors, the filter state, the history and the recorded
 * writes, hides and shows are read. The keyboard decision is first tested as a plain table, then
 * through events sent to a built page. Page tests call build() before they touch the page, and
 * they move a hand-driven clock, so debounce, fade and refresh limits are checked to the
 * millisecond. The clear-flow tests put a line edit in place of the dialog and answer it once the
 * coroutine is waiting. The last tables check value functions and the filter bar without a page.
 */
#include "screens/history/history_page.h"

#include "clipboard/entry_drag.h"
#include "history/clear_history.h"
#include "i18n/app_texts.h"
#include "i18n/language_settings.h"
#include "platform/testing/spin_until.h"
#include "screens/common/compact_dropdown.h"
#include "screens/common/notice.h"
#include "screens/common/overlay_host.h"
#include "screens/common/popup_list.h"
#include "screens/history/entry_list_view.h"
#include "screens/history/history_filter_bar.h"
#include "screens/history/history_keys.h"
#include "screens/history/history_top_bar.h"
#include "screens/testing/history_page_fixture.h"

#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <qcoro/qcorosignal.h>

namespace quorvane {
namespace {

using testing::HistoryPageTest;
using testing::textEntry;

// ---- the keyboard rules, as a table -----------------------------------------

TEST(HistoryKeys, Table) {
  // The fields are a label for failure output, the parts of a QKeyEvent, the page state and the
  // expected action. autoRepeat stands last with a default, so rows spell it out just for a held
  // key.
  struct Case {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    HistoryKeyState state;
    HistoryKeyAction expected;
    bool autoRepeat = false;
  };
  // Each state sets what differs from a default-constructed one, so this row relies on the
  // defaults meaning a closed panel, no text, no focus in the field and no composition.
  const HistoryKeyState closed{};
  const HistoryKeyState openEmpty{.filterPanelOpen = true};
  // liveSearchText stands for what is in the field now, not for the debounced filter. It is the
  // sole difference from openEmpty and decides whether Backspace closes the panel.
  const HistoryKeyState openWithText{.filterPanelOpen = true, .liveSearchText = QStringLiteral("ab")};
  // With the focus in the field a letter gives None, because the field takes it itself; Escape
  // still closes the filters from there.
  const HistoryKeyState inField{
      .filterPanelOpen = true, .liveSearchText = QStringLiteral("ab"), .searchFieldFocused = true};
  const HistoryKeyState composing{.composing = true};
  const auto P = QEvent::KeyPress;
  const auto R = QEvent::KeyRelease;
  // The event's text decides whether a key opens the search, not its key code: the row beyond the
  // BMP has key 0 and two UTF-16 units, so a check of a single QChar would miss it. Control
  // characters such as Tab's do not count as text, and Ctrl+C stays out even when its text is a
  // plain "c". A held key differs by rule: a repeated letter does nothing, a repeated Backspace
  // still closes an empty search, and a repeated Escape is swallowed, so holding it cannot close
  // the filters and then hide the window.
  const Case cases[] = {
      {"a letter", P, Qt::Key_A, Qt::NoModifier, "a", closed, HistoryKeyAction::OpenSearch},
      {"a capital", P, Qt::Key_A, Qt::ShiftModifier, "A", closed, HistoryKeyAction::OpenSearch},
      {"a non-ASCII letter", P, Qt::Key_Eacute, Qt::NoModifier, "é", closed, HistoryKeyAction::OpenSearch},
      {"Cyrillic", P, 0x0416, Qt::NoModifier, QString::fromUtf8("ж"), closed, HistoryKeyAction::OpenSearch},
      {"beyond the BMP", P, 0, Qt::NoModifier, QString::fromUtf8("𝄞"), closed, HistoryKeyAction::OpenSearch},
      {"a digit with the panel open", P, Qt::Key_1, Qt::NoModifier, "1", openWithText, HistoryKeyAction::OpenSearch},
      {"Ctrl+letter", P, Qt::Key_A, Qt::ControlModifier, "\x01", closed, HistoryKeyAction::None},
      {"Ctrl+letter with text", P, Qt::Key_C, Qt::ControlModifier, "c", closed, HistoryKeyAction::None},
      {"Alt+letter", P, Qt::Key_A, Qt::AltModifier, "a", closed, HistoryKeyAction::None},
      {"Super+letter", P, Qt::Key_A, Qt::MetaModifier, "a", closed, HistoryKeyAction::None},
      {"letter in the search field", P, Qt::Key_A, Qt::NoModifier, "a", inField, HistoryKeyAction::None},
      {"letter while composing", P, Qt::Key_A, Qt::NoModifier, "a", composing, HistoryKeyAction::None},
      {"letter released", R, Qt::Key_A, Qt::NoModifier, "a", closed, HistoryKeyAction::None},
      {"letter repeated", P, Qt::Key_A, Qt::NoModifier, "a", closed, HistoryKeyAction::None, true},
      {"Tab", P, Qt::Key_Tab, Qt::NoModifier, "\t", closed, HistoryKeyAction::None},
      {"Return", P, Qt::Key_Return, Qt::NoModifier, "\r", closed, HistoryKeyAction::None},
      {"an arrow", P, Qt::Key_Down, Qt::NoModifier, "", closed, HistoryKeyAction::None},
      {"Backspace on an empty search", P, Qt::Key_Backspace, Qt::NoModifier, "\b", openEmpty,
       HistoryKeyAction::CloseFilters},
      {"Backspace repeated on an empty search", P, Qt::Key_Backspace, Qt::NoModifier, "\b", openEmpty,
       HistoryKeyAction::CloseFilters, true},
      {"Backspace with text left", P, Qt::Key_Backspace, Qt::NoModifier, "\b", openWithText, HistoryKeyAction::None},
      {"Backspace in the field with text", P, Qt::Key_Backspace, Qt::NoModifier, "\b", inField, HistoryKeyAction::None},
      {"Backspace, panel closed", P, Qt::Key_Backspace, Qt::NoModifier, "\b", closed, HistoryKeyAction::None},
      {"Escape, panel open", P, Qt::Key_Escape, Qt::NoModifier, "\x1b", openWithText, HistoryKeyAction::CloseFilters},
      {"Escape in the field", P, Qt::Key_Escape, Qt::NoModifier, "\x1b", inField, HistoryKeyAction::CloseFilters},
      {"Escape, panel closed", P, Qt::Key_Escape, Qt::NoModifier, "\x1b", closed, HistoryKeyAction::HideWindow},
      {"Escape released", R, Qt::Key_Escape, Qt::NoModifier, "\x1b", closed, HistoryKeyAction::Consume},
      {"Escape repeated", P, Qt::Key_Escape, Qt::NoModifier, "\x1b", closed, HistoryKeyAction::Consume, true},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(c.type, c.key, c.modifiers, c.text, c.autoRepeat);
    EXPECT_EQ(historyKeyAction(event, c.state), c.expected) << c.name;
  }
}

// ---- the page ---------------------------------------------------------------

TEST_F(HistoryPageTest, TypingOnThePageOpensTheSearchWithTheLiveText) {
  build({textEntry(2, "apple"), textEntry(1, "banana")});
  ASSERT_FALSE(page->filterPanelOpen());
  QTest::keyClick(page, Qt::Key_A);
  EXPECT_TRUE(page->filterPanelOpen());
  EXPECT_EQ(page->searchField()->text(), "a");
  EXPECT_TRUE(page->searchField()->hasFocus());
  // The clock has not moved, so the first character reaches the filter at once and does not wait
  // for the debounce.
  EXPECT_EQ(filter.state().searchString, "a");

  // Typed on into the field, not yet debounced; then the list takes the focus
  // and a key is typed there: it goes after the field's text as it is now.
  QTest::keyClicks(page->searchField(), "p");
  // This must hold for the next step to prove anything: the field says "ap" while the filter still
  // says "a".
  ASSERT_EQ(filter.state().searchString, "a") << "still debouncing";
  // Takes the focus off the field, so the next key is handled by the page and not typed into the
  // field.
  page->setFocus();
  QTest::keyClick(page, Qt::Key_P);
  EXPECT_EQ(page->searchField()->text(), "app");
  // Built from the field: "ap" plus "p". Appending to the filter's older "a" would give "ap",
  // which finds the same entry, so the ids alone would not show the mistake.
  EXPECT_EQ(filter.state().searchString, "app");
  EXPECT_EQ(shownIds(), QList<qint64>{2});

  // Non-ASCII characters open it too; with Control, Alt or Super held nothing happens.
  page->closeFilters();
  QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(page, Qt::Key_A, Qt::MetaModifier);
  EXPECT_FALSE(page->filterPanelOpen());
  // Built by hand so that the event carries the text "ü" together with its key code.
  QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier, QString::fromUtf8("ü"));
  QApplication::sendEvent(page, &umlaut);
  // The field holds the new character alone, so closing the filters also emptied the earlier
  // "app".
  EXPECT_EQ(page->searchField()->text(), QString::fromUtf8("ü"));
}

TEST_F(HistoryPageTest, BackspaceClosesOnlyAnEmptyLiveSearch) {
  build({textEntry(1, "one")});
  page->openFilters();
  QTest::keyClicks(page->searchField(), "ab");
  // The filter's text is empty through the whole test. A rule that looked there instead of at the
  // field would close the panel on the first Backspace.
  ASSERT_EQ(filter.state().searchString, "") << "the filter is still debouncing";
  QTest::keyClick(page->searchField(), Qt::Key_Backspace);
  EXPECT_TRUE(page->filterPanelOpen()) << "text was left in the field";
  EXPECT_EQ(page->searchField()->text(), "a");
  // The rule looks at the text before the key acts: it is "a" here, so this press deletes the
  // letter and the panel stays. The next press finds an empty field and closes it.
  QTest::keyClick(page->searchField(), Qt::Key_Backspace);
  EXPECT_TRUE(page->filterPanelOpen());
  EXPECT_EQ(page->searchField()->text(), "");
  QTest::keyClick(page->searchField(), Qt::Key_Backspace);
  EXPECT_FALSE(page->filterPanelOpen());
  // The focus must return to the page, or the next typed letter would not open the search again.
  EXPECT_TRUE(page->hasFocus());
}

TEST_F(HistoryPageTest, EscapeClosesTheFiltersThenHidesTheWindow) {
  build({textEntry(1, "one")});
  page->openFilters(QStringLiteral("on"));
  QTest::keyClick(page->searchField(), Qt::Key_Escape);
  EXPECT_FALSE(page->filterPanelOpen());
  EXPECT_EQ(filter.state().searchString, "");
  // One Escape does one step: the press that closed the filters must not hide the window as well.
  EXPECT_EQ(hides, 0);
  QTest::keyClick(page, Qt::Key_Escape);
  EXPECT_EQ(hides, 1);
}

TEST_F(HistoryPageTest, InputMethodCompositionIsLeftAlone) {
  build({textEntry(1, QString::fromUtf8("漢字"))});
  // A preedit text without a commit string puts the page into composition, during which plain key
  // presses are ignored.
  QInputMethodEvent preedit(QString::fromUtf8("か"), {});
  QApplication::sendEvent(page, &preedit);
  EXPECT_FALSE(page->filterPanelOpen());
  QTest::keyClick(page, Qt::Key_K);  // a key the input method is still composing with
  EXPECT_FALSE(page->filterPanelOpen());
  // The commit event has no preedit text, so it ends the composition, and its committed string
  // opens the search as typed text would.
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("漢"));
  QApplication::sendEvent(page, &commit);
  EXPECT_TRUE(page->filterPanelOpen());
  EXPECT_EQ(page->searchField()->text(), QString::fromUtf8("漢"));
}

TEST_F(HistoryPageTest, SearchIsDebouncedAndRestartsWithEveryEdit) {
  build({textEntry(2, "apple"), textEntry(1, "banana")});
  page->openFilters();
  page->onSearchChanged("b");
  clock.advance(200);
  page->onSearchChanged("ba");
  // This is 499 ms after "b" but 299 ms after "ba". A timer that did not restart would have
  // applied a search at 300 ms.
  clock.advance(299);
  EXPECT_EQ(filter.state().searchString, "");
  EXPECT_EQ(shownIds(), (QList<qint64>{2, 1}));
  clock.advance(1);
  EXPECT_EQ(filter.state().searchString, "ba");
  EXPECT_EQ(shownIds(), QList<qint64>{1});
  // Closing cancels a pending edit.
  page->onSearchChanged("x");
  page->closeFilters();
  // Far beyond the 300 ms debounce, so a timer that survived closeFilters would have written "x"
  // by now.
  clock.advance(1000);
  EXPECT_EQ(filter.state().searchString, "");
}

TEST_F(HistoryPageTest, ANewEntryHidesHoverActionsFor580Ms) {
  build({textEntry(1, "one")});
  // Lets a list change begun by the first build run out, since 1000 ms is longer than the 580 ms
  // period.
  clock.advance(1000);
  ASSERT_FALSE(page->listChanging());
  ASSERT_TRUE(QCoro::waitFor(
                  history->dispatch(AddHistoryEntryAction{
                      .id = 2, .text = QStringLiteral("two"), .hash = 2, .timestamp = QDateTime::currentDateTimeUtc()}))
                  .ok());
  EXPECT_EQ(shownIds(), (QList<qint64>{2, 1}));
  // Runs what is due without moving the time, so the period counts from here: still on at 579 ms,
  // over at 580.
  clock.runDue();
  EXPECT_TRUE(page->listChanging());
  clock.advance(579);
  EXPECT_TRUE(page->listChanging());
  clock.advance(1);
  EXPECT_FALSE(page->listChanging());
  // A change of an entry that moves nothing (a favourite set) is no list change.
  ASSERT_TRUE(QCoro::waitFor(history->dispatch(SetFavoriteAction{.id = 1, .isFavorite = true})).ok());
  // The favourite leaves the number of entries and the first id as they were. Due work runs before
  // the check, so a wrongly started period would show.
  clock.runDue();
  EXPECT_FALSE(page->listChanging());
}

TEST_F(HistoryPageTest, NowIsRefreshedEveryThirtySeconds) {
  build({textEntry(1, "one")});
  const QDateTime first = page->now();
  // The test clock drives the timer, but now() follows real time. Without a few real milliseconds
  // here the new value could equal the first and the strict comparison would fail.
  QTest::qWait(5);
  clock.advance(HistoryPage::kRefreshMs - 1);
  EXPECT_EQ(page->now(), first);
  clock.advance(1);
  EXPECT_GT(page->now(), first);
}

TEST_F(HistoryPageTest, HelpEntriesAndEmptyStates) {
  build();
  // No history, no filter: the three help entries and no empty state.
  EXPECT_EQ(shownIds(), (QList<qint64>{-1, -2, -3}));
  const auto texts = currentAppTexts();
  EXPECT_EQ(page->shown()[1].text(), texts->tips().tipSearch());
  EXPECT_EQ(page->shown()[0].appName(), texts->tips().tipsLabel());
  EXPECT_EQ(page->emptyState(), HistoryPage::EmptyState::None);
  EXPECT_EQ(page->favouritesCount(), 0);
  // Help entries have no actions.
  emit page->list()->entryActivated(page->shown()[0]);
  // For a real entry the copy button hides the panel before it writes, so the zero hides below
  // show that a help entry is turned away before that step.
  emit page->list()->copyRequested(page->shown()[0]);
  EXPECT_TRUE(written.isEmpty());
  EXPECT_EQ(hides, 0);

  // Favourites only, nothing matches: no items (favourites mode is no filter).
  page->openFilters();
  page->toggleFavouritesMode();
  EXPECT_TRUE(page->shown().isEmpty());
  EXPECT_EQ(page->emptyState(), HistoryPage::EmptyState::NoItems);
  EXPECT_EQ(page->topBar()->title(), texts->history().favorites());
  // The fades run on the test clock, so one full kFadeMs brings the layer to exactly 1.0.
  clock.advance(HistoryPage::kFadeMs);
  EXPECT_EQ(page->noItemsOpacity(), 1.0);

  // A search that finds nothing: no matches, fading over 500 ms.
  page->toggleFavouritesMode();
  page->openFilters(QStringLiteral("zzz"));
  EXPECT_EQ(page->emptyState(), HistoryPage::EmptyState::NoMatches);
  clock.advance(HistoryPage::kFadeMs / 2);
  EXPECT_GT(page->noMatchesOpacity(), 0.0);
  EXPECT_LT(page->noMatchesOpacity(), 1.0);
  // The two layers cross-fade: "no items" is still on its way out while "no matches" comes in, and
  // both arrive after the second half.
  EXPECT_LT(page->noItemsOpacity(), 1.0);
  clock.advance(HistoryPage::kFadeMs / 2);
  EXPECT_EQ(page->noMatchesOpacity(), 1.0);
  EXPECT_EQ(page->noItemsOpacity(), 0.0);
  EXPECT_EQ(page->floatingButton(), HistoryPage::FloatingButton::Cancel);
  page->clearFilters();
  // Unlike closeFilters, clearing leaves the panel open. With no filter left and no history, the
  // help entries come back.
  EXPECT_TRUE(page->filterPanelOpen());
  EXPECT_EQ(shownIds(), (QList<qint64>{-1, -2, -3}));
}

TEST_F(HistoryPageTest, FavouritesBadgeCountsOnlyWhatTheFilterShows) {
  build({textEntry(3, "alpha", "kate", true), textEntry(2, "beta", "kate", true), textEntry(1, "gamma")});
  EXPECT_EQ(page->favouritesCount(), 2);
  EXPECT_TRUE(page->topBar()->badgeShown());
  // "gamma" matches just entry 1, which is no favourite, so the count falls from 2 to 0 and the
  // badge goes with it.
  page->openFilters(QStringLiteral("gamma"));
  EXPECT_EQ(page->favouritesCount(), 0);
  EXPECT_FALSE(page->topBar()->badgeShown());
  page->closeFilters();
  page->toggleFavouritesMode();
  EXPECT_EQ(page->favouritesCount(), 2);
  EXPECT_FALSE(page->topBar()->badgeShown()) << "hidden in favourites mode";
}

TEST_F(HistoryPageTest, ChipsNarrowAndWidenTheFilter) {
  build({textEntry(2, "two", "firefox"), textEntry(1, "one", "kate")});
  // Copied on purpose: once the app filter applies, the list has one row and shown()[1] would be
  // out of range.
  const ClipboardEntry kate = page->shown()[1];
  emit page->list()->appChipClicked(kate);
  EXPECT_TRUE(page->filterPanelOpen());
  EXPECT_EQ(filter.state().filterAppName, "kate");
  EXPECT_EQ(shownIds(), QList<qint64>{1});
  emit page->list()->kindChipClicked(kate, 0);
  // Index 0 is a real type, so a set filter must be told from an unset one by whether the optional
  // holds a value, not by the number.
  EXPECT_EQ(filter.state().filterTypeIndex, 0);
  // With a type still set, the app chip only clears the app.
  emit page->list()->appChipClicked(kate);
  EXPECT_FALSE(filter.state().filterAppName);
  EXPECT_TRUE(page->filterPanelOpen());
  // The last filter's chip closes the panel.
  emit page->list()->kindChipClicked(kate, 0);
  EXPECT_FALSE(page->filterPanelOpen());
  // Choosing all types (-1) clears the type filter.
  page->onTypeChosen(1);
  EXPECT_EQ(filter.state().filterTypeIndex, 1);
  page->onTypeChosen(-1);
  EXPECT_FALSE(filter.state().filterTypeIndex);
}

TEST_F(HistoryPageTest, CardClickWritesBackAndAFailureIsShownInAVisiblePanel) {
  build({textEntry(2, "two"), textEntry(1, "one")});
  // Notices use a clock set through a free function, so the pointer to this fixture's clock must
  // be taken back before the test ends.
  setNoticeClock(&clock);
  emit page->list()->entryActivated(page->shown()[1]);
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written[0].id(), 1);
  EXPECT_EQ(clipboard.plain, "one");
  EXPECT_EQ(hides, 0) << "a card click keeps the panel";
  EXPECT_TRUE(shownNoticeText(page).isEmpty());

  // The copy button hides the panel first; when the write fails, the panel
  // comes back to show why.
  clipboard.writable = false;
  emit page->list()->copyRequested(page->shown()[0]);
  EXPECT_EQ(hides, 1);
  // One hide followed by one show: the button hid the panel, and the failure notice brought it
  // back.
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(shownNoticeText(page), "The clipboard could not be written");
  clock.advance(kNoticeDurationMs);
  EXPECT_TRUE(shownNoticeText(page).isEmpty());
  setNoticeClock(nullptr);
}

TEST_F(HistoryPageTest, ClearOrDeleteByWhetherTheEntryIsOnTheClipboard) {
  build({textEntry(2, "two"), textEntry(1, "one")});
  setClipboardEntry("two", 2);
  emit page->list()->clearOrDeleteRequested(page->shown()[0]);
  EXPECT_EQ(clipboard.plain, "") << "the clipboard's entry clears the clipboard";
  // Clearing the clipboard leaves the entry in the history; just the entry that is not on the
  // clipboard is deleted.
  EXPECT_EQ(shownIds(), (QList<qint64>{2, 1}));
  emit page->list()->clearOrDeleteRequested(page->shown()[1]);
  // The deletion finishes asynchronously after the signal, so the test turns the event loop until
  // the state changes.
  EXPECT_TRUE(spinUntil([this] { return history->state().size() == 1; }));
  EXPECT_EQ(history->state().first().id(), 2);
}

// Gives the page a clear dialog that stays open until answer() is called, so a test can change the
// clipboard or the history while the flow is suspended.
class ClearFlowTest : public HistoryPageTest {
 protected:
  void SetUp() override {
    withClearDialog = true;
    // The captured this lives in the function object, not in the coroutine's frame, so the stored
    // function must outlive a dialog that is still open.
    askClearChoice = [this]() -> QCoro::Task<std::optional<int>> {
      // The dialog stays open until the test answers it.
      const QString answer = co_await qCoro(&dialog, &QLineEdit::textChanged);
      // A cancel is played by answering 0: that returns an empty mask, not an empty optional.
      co_return answer.toInt();
    };
  }
  // QLineEdit emits textChanged just when the text differs, so repeating the same answer would
  // leave the flow waiting. The call must also come after runClearFlow has started, or nobody is
  // listening for the signal.
  void answer(int mask) { dialog.setText(QString::number(mask)); }
  QLineEdit dialog;
};

TEST_F(ClearFlowTest, ReadsTheClipboardEntryWhenTheDialogReturns) {
  build({textEntry(3, "three"), textEntry(2, "two"), textEntry(1, "one")});
  setClipboardEntry("one", 1);
  // The task runs at once up to the open dialog, so the clipboard change that follows falls
  // between the question and the answer.
  QCoro::Task<void> clearing = page->runClearFlow();
  // While the dialog is open, another entry goes on the clipboard.
  setClipboardEntry("three", 3);
  answer(kClearHistory);
  QCoro::waitFor(std::move(clearing));
  // An id read before the dialog would have kept entry 1 and deleted entry 3.
  ASSERT_EQ(history->state().size(), 1);
  EXPECT_EQ(history->state().first().id(), 3) << "the entry on the clipboard now is kept";
  EXPECT_EQ(clipboardState->state().historyId(), 3);
}

TEST_F(ClearFlowTest, EmptyingTheHistoryDropsTheStaleClipboardId) {
  build({textEntry(2, "two"), textEntry(1, "one")});
  setClipboardEntry("two", 2);
  QCoro::Task<void> clearing = page->runClearFlow();
  answer(kClearClipboard | kClearHistory | kClearFavorites);
  QCoro::waitFor(std::move(clearing));
  EXPECT_TRUE(history->state().isEmpty());
  EXPECT_FALSE(clipboardState->state().historyId()) << "ids start again at 1: the old one would name a new entry";
  // A cancelled dialog changes nothing.
  setClipboardEntry("new", 1);
  ASSERT_TRUE(QCoro::waitFor(
                  history->dispatch(AddHistoryEntryAction{
                      .id = 1, .text = QStringLiteral("new"), .hash = 9, .timestamp = QDateTime::currentDateTimeUtc()}))
                  .ok());
  QCoro::Task<void> cancelling = page->runClearFlow();
  answer(0);
  QCoro::waitFor(std::move(cancelling));
  EXPECT_EQ(history->state().size(), 1);
  EXPECT_EQ(clipboardState->state().historyId(), 1);
}

TEST_F(ClearFlowTest, AFailedClearSaysWhyAndKeepsTheHistory) {
  struct Case {
    const char* name;
    int mask;
    bool storeFails;
    bool clipboardWritable;
    QString notice;
    qsizetype entriesLeft;
  };
  // The two halves of a clear are independent: when the clipboard cannot be emptied the history is
  // still cleared, so 0 entries remain beside the notice. When the store refuses, both entries
  // stay and its own message is shown.
  const Case cases[] = {
      {"store refuses", kClearHistory, true, true, QStringLiteral("disk full"), 2},
      {"clipboard cannot be emptied", kClearClipboard | kClearHistory, false, false,
       QStringLiteral("The clipboard could not be written"), 0},
      {"both succeed", kClearClipboard | kClearHistory, false, true, QString(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build({textEntry(2, "two"), textEntry(1, "one")});
    setNoticeClock(&clock);
    store.failWrites = c.storeFails;
    clipboard.writable = c.clipboardWritable;
    // Rows two and three give the same mask, and the signal needs a changed text. The reset must
    // come before the flow starts, because it emits textChanged too and would answer the dialog
    // with 0.
    dialog.clear();
    QCoro::Task<void> clearing = page->runClearFlow();
    answer(c.mask);
    QCoro::waitFor(std::move(clearing));
    EXPECT_EQ(history->state().size(), c.entriesLeft);
    EXPECT_EQ(shownNoticeText(page), c.notice);
    clock.advance(kNoticeDurationMs);
    setNoticeClock(nullptr);
  }
}

TEST_F(HistoryPageTest, KeepOnTopToggleWritesTheSetting) {
  build();
  emit page->topBar()->keepOnTopPressed();
  EXPECT_TRUE(settings->state().keepOnTop);
  // The bar's button must follow the stored setting, so both are checked after the press.
  EXPECT_TRUE(page->topBar()->state().keepOnTop);
  emit page->topBar()->keepOnTopPressed();
  EXPECT_FALSE(settings->state().keepOnTop);
}

TEST_F(HistoryPageTest, MenuOpensInsideThePanelWithPagesToComeDisabled) {
  build();
  page->topBar()->openMenu();
  OverlayHost* host = OverlayHost::of(page);
  auto* menu = qobject_cast<PopupList*>(host->popup());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->window(), page->window()) << "no window of its own";
  ASSERT_EQ(menu->items().size(), 3);
  const auto texts = currentAppTexts();
  EXPECT_EQ(menu->items()[0].label, texts->history().clear());
  EXPECT_EQ(menu->items()[1].label, texts->settings().title());
  EXPECT_EQ(menu->items()[2].label, texts->about().about());
  // This fixture supplies neither the clear dialog nor the two pages, and an item without its
  // function stays visible but disabled.
  for (const PopupItem& item : menu->items()) EXPECT_FALSE(item.enabled) << item.label.toStdString();
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_FALSE(host->popup());
  EXPECT_EQ(hides, 0) << "Escape closed the menu only";
}

TEST_F(HistoryPageTest, DragOverShowsTheOverlayAndOwnTilesOfferNoDrop) {
  build({textEntry(1, "one")});
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &enter);
  EXPECT_TRUE(page->draggingOver());
  // The source offers copy and move. Copy must be picked, because a source may remove its original
  // after a move.
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  const auto* icon = page->findChild<QLabel*>(QStringLiteral("dropIcon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->pixmap().isNull()) << "the overlay shows its icon";
  QDragLeaveEvent leave;
  QApplication::sendEvent(page, &leave);
  EXPECT_FALSE(page->draggingOver());

  QMimeData ownTile;
  ownTile.setText("one");
  // This MIME type marks the drag as one of the panel's own tiles; the plain text beside it would
  // look like any other drop.
  ownTile.setData(QLatin1String(kEntryDragMimeType), "1");
  QDragEnterEvent again(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &ownTile, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &again);
  EXPECT_TRUE(page->draggingOver()) << "the overlay shows";
  QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction | Qt::MoveAction, &ownTile, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page, &move);
  EXPECT_FALSE(move.isAccepted()) << "but nothing can be dropped";
}

TEST_F(HistoryPageTest, TearDownResetsTheFilters) {
  build({textEntry(2, "two", "kate", true), textEntry(1, "one")});
  page->openFilters(QStringLiteral("tw"), 0, QStringLiteral("kate"));
  page->toggleFavouritesMode();
  page->onSearchChanged(QStringLiteral("two"));
  // Destroys the page along with its window, so page must not be used after this line.
  window.reset();
  EXPECT_EQ(filter.state(), FilterState{});
  // Runs past the debounce: a timer that outlived the page would now write "two" into the filter
  // that was just reset.
  clock.advance(HistoryPage::kSearchDebounceMs);
  EXPECT_EQ(filter.state(), FilterState{}) << "the pending search died with the page";
}

// ---- tables -----------------------------------------------------------------

TEST(TopBar, BackgroundAlphaFollowsTheScroll) {
  // The rows agree with offset / 56 held between 0 and 0.8: 14 / 56 = 0.25, 44.8 / 56 = 0.8, and
  // 45 is already capped. A negative offset stays at 0.
  const std::pair<qreal, qreal> cases[] = {{-10, 0}, {0, 0}, {14, 0.25}, {28, 0.5}, {44.8, 0.8}, {45, 0.8}, {500, 0.8}};
  for (const auto& [offset, alpha] : cases) EXPECT_DOUBLE_EQ(topBarAlphaFor(offset), alpha) << offset;
}

TEST(FilterBar, DropdownWidths) {
  // The rows agree with floor((w − 192) / 3) and floor(2 × (w − 96) / 3), neither below 24. For
  // 300 that is 108 / 3 = 36 and 408 / 3 = 136. At 263 the first has reached its minimum while the
  // second still shrinks, and at 120 both are at 24.
  const std::pair<qreal, FilterDropdownWidths> cases[] = {{300, {36, 136}}, {264, {24, 112}}, {263, {24, 111}},
                                                          {120, {24, 24}},  {400, {69, 202}}, {650, {152, 369}}};
  for (const auto& [width, expected] : cases) {
    EXPECT_EQ(filterDropdownWidthsFor(width), expected) << width;
  }
}

TEST(FilterBar, AppDropdownKeepsTheChosenNameWhenTheListChanges) {
  HistoryFilterBar bar;
  bar.resize(400, 130);
  bar.setAppNames({"Alpha", "kate", ""});
  QSignalSpy chosen(&bar, &HistoryFilterBar::appChosen);
  bar.appDropdown()->openList();
  auto* list = qobject_cast<PopupList*>(OverlayHost::of(&bar)->popup());
  ASSERT_TRUE(list);
  // One row stands before the names, so the name at position 2, the empty one, is row 3. The
  // chosen signal below carries the position among the names, not the row.
  EXPECT_EQ(list->items()[3].label, currentAppTexts()->history().unknown());
  // A new app's copy arrives while the list is open: positions move.
  bar.setAppNames({"Alpha", "firefox", "kate", ""});
  // Position 1 was "kate" when the list opened and is "firefox" in the new names. The choice must
  // be resolved against the names the user was looking at.
  emit list->chosen(1);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].value<std::optional<QString>>(), std::optional<QString>("kate"));

  bar.appDropdown()->openList();
  // Fetched again because reopening makes a new popup current; position 3 now refers to the
  // updated names.
  list = qobject_cast<PopupList*>(OverlayHost::of(&bar)->popup());
  emit list->chosen(3);
  // An optional holding an empty string is a filter for entries without an app name, which differs
  // from an empty optional, meaning no app filter.
  EXPECT_EQ(chosen[1][0].value<std::optional<QString>>(), std::optional<QString>("")) << "the unknown app";
  // A filter whose app has left the list shows no selection.
  bar.setAppFilter(QStringLiteral("gone"));
  EXPECT_FALSE(bar.appDropdown()->value());
  bar.setAppFilter(QStringLiteral("kate"));
  // "kate" is found by name in the updated list, where it sits at position 2 instead of 1.
  EXPECT_EQ(bar.appDropdown()->value(), 2);
}

TEST(HistoryPageValues, TileTextWidthAndFileColumns) {
  // 4 × 14 × 1.5 = 84. With zeros the product would be 0, and the next row expects a width of 80
  // instead.
  EXPECT_DOUBLE_EQ(tileTextWidthFor(14, 1.5), 84);
  EXPECT_DOUBLE_EQ(tileTextWidthFor(0, 0), 80);
  // (400 − 40) / (80 + 8) is about 4.09, so four columns fit. For 100 it is 60 / 88, which floors
  // to 0 and is raised to 1.
  EXPECT_EQ(fileColumnsFor(400, 80), 4);
  EXPECT_EQ(fileColumnsFor(100, 80), 1);
}

}  // namespace
}  // namespace quorvane
