// The entry list offscreen, on a manual clock: the tiles' looks by state,
// virtualisation at 10,000 entries, rows growing and shrinking, clicks and
// hover actions, and pictures of the list in both themes and five languages.

#include "screens/history/entry_list_view.h"
#include "i18n/language_settings.h"
#include "platform/testing/manual_clock.h"
#include "platform/testing/spin_until.h"
#include "screens/common/screen_theme.h"
#include "screens/history/testing/entry_fixture.h"
#include "screens/previews/file_type.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvane {
namespace {

// One fixed moment serves as the entries' timestamp and as the page's current time, so ages and
// pictures come out the same on any day.
const QDateTime kNow(QDate(2026, 12, 31), QTime(13, 0));

// Give a positive id for an ordinary entry: a negative one makes entryTileLook() treat it as a
// help entry.
ClipboardEntry textEntry(qint64 id, const QString& text = "text", bool favourite = false) {
  return ClipboardEntry({.id = id, .text = text, .appName = "app", .isFavorite = favourite, .timestamp = kNow});
}

// Newest first: row r holds id count - r. With 10,000 entries row 0 is id 10,000 and row 5,000 is
// id 5,000, which the scrolling test relies on.
QList<ClipboardEntry> many(int count) {
  QList<ClipboardEntry> list;
  list.reserve(count);
  for (int i = count; i >= 1; --i) list << textEntry(i, QString("entry %1").arg(i));
  return list;
}

// Blocks until the language task is done, so that texts read after this call are in the new
// language.
void useLanguage(AppLocale locale) { QCoro::waitFor(languageSettings().setLanguage(locale)); }

// A fresh list of 400 by 700 for each test, driven by `clock`: its animations move on when a test
// calls advance(), not with real time. Tests that need another state copy `context`, change a
// field and hand it back through setContext().
class EntryListViewTest : public ::testing::Test {
 protected:
  // Language and theme colours are shared by the whole process, so they are set again here;
  // otherwise a test would start with what the picture test left behind.
  void SetUp() override {
    useLanguage(AppLocale::en);
    setThemeColors(colorSchemeFromSeed(QColor::fromRgba(kDefaultSeedColor), false));
    view = std::make_unique<EntryListView>(clock);
    view->resize(400, 700);
    // The context is taken from the view itself, so the view must exist and have its size first.
    context = testing::pageContext(view.get(), 400, kNow);
    view->setContext(context);
    view->show();
  }
  // Lets posted work (paints, image results) run.
  void settle() { QCoreApplication::processEvents(); }
  QPoint cardCentre(qint64 id) const { return view->cardRect(id).center(); }
  // Goes by visibility, not by existence: a hidden button may still be a child of the viewport.
  // isVisible() is also false while a parent is hidden, hence the show() in SetUp.
  QList<QAbstractButton*> shownButtons() const {
    QList<QAbstractButton*> shown;
    for (QAbstractButton* b : view->viewport()->findChildren<QAbstractButton*>()) {
      if (b->isVisible()) shown << b;
    }
    return shown;
  }
  // Sorted, because the order of the child widgets is of no interest. The order is by character
  // code: an empty tooltip comes first and "app" follows the capitalised ones.
  QStringList shownTooltips() const {
    QStringList tips;
    for (QAbstractButton* b : shownButtons()) tips << b->toolTip();
    tips.sort();
    return tips;
  }

  // Declared before `view` so that it is destroyed after it: the view is built on this clock.
  ManualClock clock;
  std::unique_ptr<EntryListView> view;
  EntryTileContext context;
};

// Checks the decision alone, without a widget or a painter. Rows of the table differ from the
// ordinary one in the entry, the context or the hover, so a failing row points at one rule.
TEST_F(EntryListViewTest, TileLookByState) {
  const ColorScheme scheme = colorSchemeFromSeed(QColor::fromRgba(kDefaultSeedColor), false);
  const std::shared_ptr<const AppTexts> texts = currentAppTexts();
  const ClipboardEntry plain = textEntry(7);
  const ClipboardEntry favourite = textEntry(8, "x", true);
  // The negative id alone makes this a help entry.
  const ClipboardEntry help({.id = -1, .text = "tip", .appName = "Tips", .timestamp = kNow});
  // Exactly as long as the capture limit, which is how isCutEntry() recognises a cut text; one
  // character less would be an ordinary text entry.
  const ClipboardEntry cut = textEntry(9, QString(kCapturedTextLimit, 'c'));
  // Has no app name on purpose: the "Unknown" chip label is checked with it below.
  const ClipboardEntry image({.id = 10, .imageFile = QString("a.png"), .timestamp = kNow});
  EntryTileContext current = context;
  current.currentId = 7;
  EntryTileContext changing = context;
  changing.listChanging = true;
  EntryTileContext appFilter = context;
  appFilter.appFilterSet = true;

  const struct {
    const char* name;
    ClipboardEntry entry;
    EntryTileContext context;
    bool hovered;
    // An invalid `fill` stands for the current entry's blended colour. The loop then checks that
    // it differs from the plain card colour, not its exact value.
    QColor fill, outline;
    qreal outlineWidth;
    bool shadow, star, actions, kindChip;
    IconGlyph kind;
    const char* clearTip;
  } cases[] = {
      {"ordinary", plain, context, false, cardColorOf(scheme), context.secondaryColour, 1, true, false, false, false,
       IconGlyph::KindText, "Delete"},
      {"hovered", plain, context, true, cardColorOf(scheme), context.secondaryColour, 1, true, true, true, false,
       IconGlyph::KindText, "Delete"},
      {"current",
       plain,
       current,
       false,
       {},
       primaryColorOf(scheme),
       2,
       true,
       false,
       false,
       false,
       IconGlyph::KindText,
       "Clear"},
      {"current hovered",
       plain,
       current,
       true,
       {},
       primaryColorOf(scheme),
       2,
       true,
       true,
       true,
       false,
       IconGlyph::KindText,
       "Clear"},
      {"favourite", favourite, context, false, cardColorOf(scheme), context.secondaryColour, 1, true, true, false,
       false, IconGlyph::KindText, "Delete"},
      {"help", help, context, false, cardColorOf(scheme), primaryColorOf(scheme), 1, true, false, false, false,
       IconGlyph::Help, "Delete"},
      {"help hovered: no star, no actions", help, context, true, cardColorOf(scheme), primaryColorOf(scheme), 1, true,
       false, false, false, IconGlyph::Help, "Delete"},
      {"list changing: no shadow, no actions, the kind chip", plain, changing, true, cardColorOf(scheme),
       context.secondaryColour, 1, false, true, false, true, IconGlyph::KindText, "Delete"},
      {"cut entry's chip", cut, changing, false, cardColorOf(scheme), context.secondaryColour, 1, false, false, false,
       true, IconGlyph::Cut, "Delete"},
      {"image entry's chip", image, changing, false, cardColorOf(scheme), context.secondaryColour, 1, false, false,
       false, true, IconGlyph::KindImage, "Delete"},
      {"help while the list changes", help, changing, false, cardColorOf(scheme), primaryColorOf(scheme), 1, false,
       false, false, true, IconGlyph::Help, "Delete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second state value is draggingOut. It stays false for the whole table, which is why
    // opacity is 1.0 throughout the loop; the dragged look has its own check below.
    const EntryTileLook look = entryTileLook(c.entry, c.context, {c.hovered, false}, scheme, *texts);
    if (c.fill.isValid()) {
      EXPECT_EQ(look.fill, c.fill);
    } else {
      EXPECT_NE(look.fill, cardColorOf(scheme)) << "the current entry has the highlight fill";
    }
    EXPECT_EQ(look.outline, c.outline);
    EXPECT_EQ(look.outlineWidth, c.outlineWidth);
    EXPECT_EQ(look.shadow, c.shadow);
    EXPECT_EQ(look.showStar, c.star);
    EXPECT_EQ(look.showActions, c.actions);
    EXPECT_EQ(look.kindChip, c.kindChip);
    EXPECT_EQ(look.kindGlyph, c.kind);
    EXPECT_EQ(look.clearOrDeleteTooltip, c.clearTip);
    EXPECT_EQ(look.opacity, 1.0);
  }
  const EntryTileLook fav = entryTileLook(favourite, context, {}, scheme, *texts);
  EXPECT_EQ(fav.star, IconGlyph::Favourite);
  EXPECT_EQ(fav.starColour, accentIconColorOf(scheme));
  EXPECT_EQ(fav.starTooltip, "Remove from Favorites");
  // Glyph and tooltip of the star are filled in even when the star is not shown, so a caller has
  // to look at showStar before using them.
  const EntryTileLook off = entryTileLook(plain, context, {true, false}, scheme, *texts);
  EXPECT_EQ(off.star, IconGlyph::FavouriteOff);
  EXPECT_EQ(off.starTooltip, "Add to Favorites");
  EXPECT_EQ(entryTileLook(plain, context, {false, true}, scheme, *texts).opacity, 0.5) << "dragged out";
  EXPECT_EQ(entryTileLook(image, context, {}, scheme, *texts).chipLabel, "Unknown");
  EXPECT_EQ(entryTileLook(plain, context, {}, scheme, *texts).chipLabel, "app");
  EXPECT_FALSE(entryTileLook(plain, context, {}, scheme, *texts).chipOutline);
  // The outline comes from the page's filter, not from the entry: the same entry has none in the
  // plain context.
  EXPECT_TRUE(entryTileLook(plain, appFilter, {}, scheme, *texts).chipOutline);
}

// Measures cost by counting painted rows and child widgets instead of taking times, so the result
// does not depend on the machine.
TEST_F(EntryListViewTest, TenThousandEntriesCostWhatTheVisibleRowsCost) {
  view->setEntries(many(10'000));
  view->grab();
  const int rowHeight = entryTileHeight(context);
  // Whole rows that fit into 700 pixels, plus one cut row at either edge. With rows of 200 that is
  // 3 + 2 = 5: scrolled by 150, the list shows the end of one row, three whole ones and the start
  // of a fifth.
  const int visible = 700 / rowHeight + 2;
  EXPECT_GT(view->lastPaintedRows(), 0);
  EXPECT_LE(view->lastPaintedRows(), visible);
  // The scroll range covers all rows although few are painted; it is worked out from the row
  // height, not from widgets.
  EXPECT_EQ(view->contentHeight(), 10'000 * rowHeight);
  EXPECT_LE(view->viewport()->findChildren<QWidget*>().size(), 6) << "only the hovered row's buttons exist";

  // Puts row 5,000 exactly at the top. Ids count down from 10,000, so that row holds id 10,000 -
  // 5,000 = 5,000, and the pointer half a row down is in its middle.
  view->verticalScrollBar()->setValue(5'000 * rowHeight);
  view->grab();
  EXPECT_LE(view->lastPaintedRows(), visible);
  QTest::mouseMove(view->viewport(), QPoint(200, rowHeight / 2));
  EXPECT_EQ(view->hoveredId(), 5'000);
  // Hovering a row far down must not add widgets on top of those from before.
  EXPECT_LE(view->viewport()->findChildren<QWidget*>().size(), 6);
}

// Follows one row in and one row out. Heights are compared with whole multiples of the row height
// at the start and the end, and merely bounded half way, so the test does not fix the shape of the
// curve.
TEST_F(EntryListViewTest, RowsGrowAndShrinkOn500MsAndAShrinkingRowIsInert) {
  // Filling an empty list is not animated: both rows have their full height at once. The changes
  // after it are.
  view->setEntries({textEntry(2), textEntry(1)});
  const int rowHeight = entryTileHeight(context);
  EXPECT_EQ(view->contentHeight(), 2 * rowHeight);

  view->setEntries({textEntry(3), textEntry(2), textEntry(1)});
  EXPECT_EQ(view->contentHeight(), 2 * rowHeight) << "a new row starts at no height";
  clock.advance(250);
  EXPECT_GT(view->contentHeight(), 2 * rowHeight);
  EXPECT_LT(view->contentHeight(), 3 * rowHeight);
  // 250 + 260 = 510 ms, a little past the 500, so the last step has surely run.
  clock.advance(260);
  EXPECT_EQ(view->contentHeight(), 3 * rowHeight);

  // Entry 2 leaves: while it shrinks, neither hover nor click reaches it.
  QList<qint64> activated;
  QObject::connect(view.get(), &EntryListView::entryActivated, [&](const ClipboardEntry& e) { activated << e.id(); });
  view->setEntries({textEntry(3), textEntry(1)});
  // Far enough in for the row to be shrinking, early enough for it to have some height left.
  clock.advance(100);
  const QPoint inside = view->cardRect(2).center();
  // Without a card that still has an area, the hover and the click below would miss for the wrong
  // reason and prove nothing.
  ASSERT_FALSE(view->cardRect(2).isEmpty());
  QTest::mouseMove(view->viewport(), inside);
  EXPECT_NE(view->hoveredId(), 2);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, inside);
  EXPECT_TRUE(activated.isEmpty());
  // 100 + 420 = 520 ms since the entry left, past the end of the shrinking.
  clock.advance(420);
  EXPECT_EQ(view->contentHeight(), 2 * rowHeight);
  EXPECT_TRUE(view->cardRect(2).isEmpty());
}

TEST_F(EntryListViewTest, ACardClickActivatesItsEntryButNotAHelpEntry) {
  // Two ordinary entries followed by help entries, which have negative ids; -1 is the one clicked
  // below.
  view->setEntries(QList<ClipboardEntry>{textEntry(2), textEntry(1)} + testing::helpEntries(kNow));
  QList<qint64> activated;
  QObject::connect(view.get(), &EntryListView::entryActivated, [&](const ClipboardEntry& e) { activated << e.id(); });
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cardCentre(1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cardCentre(-1));
  // A press that moves away is the start of a drag, not a click.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cardCentre(2));
  QTest::mouseMove(view->viewport(), cardCentre(2) + QPoint(40, 0));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cardCentre(2) + QPoint(40, 0));
  // Of the three gestures just the first counts: the help card and the moved press add nothing.
  EXPECT_EQ(activated, QList<qint64>{1});
  // Between cards nothing happens.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(3, cardCentre(2).y()));
  EXPECT_EQ(activated, QList<qint64>{1});
}

// Keeps the pointer on entry 2 while the context changes under it, then moves on to a help entry,
// to a favourite and out of the list. The order matters, since each step starts from the hover the
// one before left.
TEST_F(EntryListViewTest, HoverGivesTheActionsOfThatRowOnly) {
  view->setEntries(QList<ClipboardEntry>{textEntry(3, "a", true), textEntry(2)} + testing::helpEntries(kNow));
  EXPECT_TRUE(shownButtons().isEmpty());

  QTest::mouseMove(view->viewport(), cardCentre(2));
  EXPECT_EQ(view->hoveredId(), 2);
  // Star, copy, share and delete, and the app chip, whose tooltip is the app's name. The list is
  // exact, so a button left over from another row would fail it.
  EXPECT_EQ(shownTooltips(), (QStringList{"Add to Favorites", "Copy", "Delete", "Share", "app"}));
  for (QAbstractButton* b : shownButtons()) EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);

  // A log of signal name and entry id. A button wired to the wrong signal, or still bound to
  // another row, shows up as a wrong line.
  QList<QString> calls;
  QObject::connect(view.get(), &EntryListView::favouriteToggleRequested,
                   [&](const ClipboardEntry& e) { calls << QString("star %1").arg(e.id()); });
  QObject::connect(view.get(), &EntryListView::copyRequested,
                   [&](const ClipboardEntry& e) { calls << QString("copy %1").arg(e.id()); });
  // Sharing also hands over a box, expected to have the size of a tile button; its position is not
  // checked.
  QObject::connect(view.get(), &EntryListView::shareRequested, [&](const ClipboardEntry& e, const QRect& box) {
    calls << QString("share %1").arg(e.id());
    EXPECT_EQ(box.size(), QSize(kTileButtonSize, kTileButtonSize));
  });
  QObject::connect(view.get(), &EntryListView::clearOrDeleteRequested,
                   [&](const ClipboardEntry& e) { calls << QString("delete %1").arg(e.id()); });
  QObject::connect(view.get(), &EntryListView::appChipClicked,
                   [&](const ClipboardEntry& e) { calls << QString("app %1").arg(e.id()); });
  QObject::connect(view.get(), &EntryListView::kindChipClicked,
                   [&](const ClipboardEntry& e, int kind) { calls << QString("kind %1 %2").arg(e.id()).arg(kind); });
  // Connected so that a button click which also activates the card would add "activate 2" to the
  // log and fail the comparison.
  QObject::connect(view.get(), &EntryListView::entryActivated,
                   [&](const ClipboardEntry& e) { calls << QString("activate %1").arg(e.id()); });
  // shownButtons() returns a list of its own, so what a click does to the buttons cannot disturb
  // the loop.
  for (QAbstractButton* b : shownButtons()) b->click();
  calls.sort();
  EXPECT_EQ(calls, (QList<QString>{"app 2", "copy 2", "delete 2", "share 2", "star 2"}));

  // The clipboard's own entry offers to clear the clipboard.
  EntryTileContext current = context;
  current.currentId = 2;
  // The pointer does not move here: a new context alone has to refresh the buttons of the row
  // already hovered.
  view->setContext(current);
  EXPECT_TRUE(shownTooltips().contains("Clear"));

  // While the list changes: no actions, the kind chip instead of the app icon.
  EntryTileContext changing = context;
  changing.listChanging = true;
  view->setContext(changing);
  // The empty tooltip belongs to the kind chip. The star stays, because showStar depends on hover
  // and favourite and not on listChanging.
  EXPECT_EQ(shownTooltips(), (QStringList{"", "Add to Favorites", "app"}));
  calls.clear();
  for (QAbstractButton* b : shownButtons()) {
    if (b->toolTip().isEmpty()) b->click();
  }
  // Entry id first, then the kind sent along for a text entry.
  EXPECT_EQ(calls, (QList<QString>{"kind 2 0"}));

  // A help entry has nothing to click, even hovered.
  view->setContext(context);
  QTest::mouseMove(view->viewport(), cardCentre(-2));
  // A help entry is still hovered, with its negative id, though it offers nothing.
  EXPECT_EQ(view->hoveredId(), -2);
  EXPECT_TRUE(shownButtons().isEmpty());
  EXPECT_NE(view->viewport()->cursor().shape(), Qt::PointingHandCursor);

  // Leaving the list leaves no buttons behind.
  QTest::mouseMove(view->viewport(), cardCentre(3));
  EXPECT_EQ(shownTooltips(), (QStringList{"Copy", "Delete", "Remove from Favorites", "Share", "app"}));
  // Sent by hand, so the test does not need a real pointer leaving a real window.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(view->viewport(), &leave);
  // Tests for an empty value, not for zero: -2 above was a valid hover.
  EXPECT_FALSE(view->hoveredId());
  EXPECT_TRUE(shownButtons().isEmpty());
}

TEST_F(EntryListViewTest, ScrollsToTheTopIn250Ms) {
  // Enough rows for the scroll range to reach well past 3000.
  view->setEntries(many(200));
  view->verticalScrollBar()->setValue(3000);
  QList<int> offsets;
  // Connected after the jump to 3000, so the log holds the steps of the animation and not the
  // jump.
  QObject::connect(view.get(), &EntryListView::scrolled, [&](int offset, int, int) { offsets << offset; });
  view->scrollToTopAnimated();
  clock.advance(125);
  EXPECT_GT(view->scrollOffset(), 0);
  // Even speed would be at 1500 after 125 of 250 ms. Being below that shows that the movement
  // starts fast and slows down.
  EXPECT_LT(view->scrollOffset(), 3000 / 2) << "the ease curve is past half way at half time";
  clock.advance(130);
  EXPECT_EQ(view->scrollOffset(), 0);
  // A finished animation must not leave a timer ticking on the clock.
  EXPECT_EQ(clock.pendingTimers(), 0);
  // Read backwards the offsets must rise, so read forwards they never go up again on the way to 0;
  // repeated values are allowed. The joined list is printed on failure.
  EXPECT_TRUE(std::is_sorted(offsets.rbegin(), offsets.rend())) << QStringList([&] {
                                                                     QStringList l;
                                                                     for (int o : offsets) l << QString::number(o);
                                                                     return l;
                                                                   }())
                                                                       .join(' ')
                                                                       .toStdString();
}

TEST_F(EntryListViewTest, InsetsMakeRoomAboveAndBelow) {
  view->setEntries(many(3));
  const int rowHeight = entryTileHeight(context);
  view->setTopInset(56);
  view->setBottomInset(126);
  // Insets are part of the scrolled content and not of the viewport: with rows of 200 this is 56 +
  // 600 + 126 = 782.
  EXPECT_EQ(view->contentHeight(), 56 + 3 * rowHeight + 126);
  // The card starts right below the inset because entryTileGeometry() leaves its gap at the sides
  // and below a card, not above it.
  EXPECT_EQ(view->cardRect(3).top(), 56);
}

// A copied file list may name anything. Painting its tile must not touch the
// disk: a FIFO named like a picture would block a UI thread that opened it,
// and a stored folder flag is believed whether or not the folder is there.
TEST_F(EntryListViewTest, FileTilesNeverOpenWhatTheyShowOnTheUiThread) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A folder with a picture's name, stored below without the folder flag, so its name sends it to
  // the decoder.
  QDir().mkpath(dir.filePath("folder.jpg"));
  // The first three look like pictures by name and go to the decoder, which has to refuse them.
  // The fourth carries the folder flag and is never asked for, hence three results and not four.
  const ClipboardEntry files({.id = 5,
                              .files = {{fifo, false},
                                        {"/dev/zero.png", false},
                                        {dir.filePath("folder.jpg"), false},
                                        {dir.filePath("gone-folder"), true}},
                              .appName = "Thunar",
                              .timestamp = kNow});
  EntryTileContext wide = context;
  // Four columns, so that all four files get a place; with fewer, the rest would merely be counted
  // and never looked up.
  wide.fileColumns = 4;
  view->setContext(wide);
  // imageReady also arrives for a refused picture, so this log shows when the workers are through.
  QStringList decoded;
  QObject::connect(&view->images(), &PreviewImageCache::imageReady, [&](const QString& path) { decoded << path; });
  view->setEntries({files});
  view->grab();  // returns: the FIFO was not opened here
  // Each picture's decode ran (and was refused) on a worker.
  ASSERT_TRUE(spinUntil([&] { return decoded.size() == 3; }, 10000)) << decoded.join(", ").toStdString();
  // Workers may finish in any order.
  decoded.sort();
  EXPECT_EQ(decoded, (QStringList{"/dev/zero.png", dir.filePath("folder.jpg"), fifo}));
  EXPECT_EQ(fileTypeOf(files.files()[3]), FileType::folder) << "by the stored flag";
  view->grab();  // the refused pictures draw their placeholders
  EXPECT_EQ(decoded.size(), 3) << "a refused picture is not tried again";
}

// Pictures of the list, for a person to look at: set QV_TILE_SHOTS to a
// folder. Without it the pictures are made and checked, not kept.
TEST_F(EntryListViewTest, PicturesInBothThemesAndFiveLanguages) {
  QTemporaryDir scratch;
  const QString out =
      qEnvironmentVariableIsSet("QV_TILE_SHOTS") ? qEnvironmentVariable("QV_TILE_SHOTS") : scratch.filePath("shots");
  // Needed for both choices: saving a picture does not create its folder.
  QDir().mkpath(out);
  for (const auto& [locale, tag] :
       {std::pair{AppLocale::en, "en"}, std::pair{AppLocale::de, "de"}, std::pair{AppLocale::ar, "ar"},
        std::pair{AppLocale::ja, "ja"}, std::pair{AppLocale::ru, "ru"}}) {
    useLanguage(locale);
    const testing::EntryFixture fixture =
        testing::makeEntryFixture(scratch.filePath("images"), scratch.filePath("files"), kNow);
    for (const bool dark : {false, true}) {
      // Must come before the window and the list are made: the palette below reads the colours set
      // here.
      setThemeColors(colorSchemeFromSeed(QColor::fromRgba(kDefaultSeedColor), dark));
      QWidget window;
      // As the page does it: the whole application follows the language.
      QGuiApplication::setLayoutDirection(locale == AppLocale::ar ? Qt::RightToLeft : Qt::LeftToRight);
      window.resize(400, 1800);
      QPalette palette;
      palette.setColor(QPalette::Window, themeColorsOf().surface);
      window.setPalette(palette);
      window.setAutoFillBackground(true);
      // Declared after the window and so destroyed before it. The other way round, the parent
      // would try to delete a child that lives on the stack.
      EntryListView list(clock, &window);
      list.setGeometry(window.rect());
      EntryTileContext c = testing::pageContext(&list, 400, kNow);
      c.currentId = fixture.currentId;
      c.imagesFolder = scratch.filePath("images");
      list.setContext(c);
      list.setEntries(fixture.entries);
      window.show();
      // This first paint is what asks for the pictures; without it there would be no decodes to
      // wait for in the next line.
      list.grab();
      list.images().waitForDecodes();
      clock.advance(400);  // the file pictures fade in
      // The second entry is hovered, so that the pictures also show a star and the actions.
      const QPoint over = list.cardRect(fixture.entries[1].id()).center();
      QMouseEvent move(QEvent::MouseMove, over, list.viewport()->mapToGlobal(over), Qt::NoButton, {}, {});
      QCoreApplication::sendEvent(list.viewport(), &move);
      // Taken from the window and not from the list, to have the themed background behind the
      // cards.
      const QImage shot = window.grab().toImage();
      const QString name = QString("%1/tiles-%2-%3.png").arg(out, tag, dark ? "dark" : "light");
      ASSERT_TRUE(shot.save(name));
      // The top at full size, to see the pixels.
      const qreal ratio = shot.devicePixelRatio();
      // copy() counts device pixels, so the size is scaled: at a ratio of 2, 400 by 560 becomes
      // 800 by 1120.
      ASSERT_TRUE(shot.copy(0, 0, int(400 * ratio), int(560 * ratio)).save(QString(name).replace(".png", "-top.png")));
      EXPECT_FALSE(shot.isNull());
    }
  }
  useLanguage(AppLocale::en);
  // SetUp does not set the direction, so it is put back here; a test that runs later would
  // otherwise depend on the last language.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
}  // namespace quorvane
