/*
 * Checks how changes to the clipboard history reach memory, the store and the images folder, by
 * running actions against an in-memory store that records each save. The notifier reads the stored
 * history when it is constructed, so a test fills store.stored first. run() waits for one action
 * to finish, after which the state and the recorded saves can be compared. The last tests drive
 * clearHistory through the same notifier, with callbacks in place of compaction and the clipboard.
 */
#include "history/history_notifier.h"
#include "history/clear_history.h"
#include "history/testing/memory_history_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// The hash is 1000 plus the id, so entry(2).hash() is 1002 and an add carrying it is a re-copy.
// Hashes such as 1, 99 or 700 match none of these entries and make a new one.
ClipboardEntry entry(qint64 id, bool favorite = false, std::optional<QString> image = {}) {
  return ClipboardEntry({.id = id,
                         .text = QStringLiteral("text %1").arg(id),
                         .imageFile = image,
                         .hash = 1000 + id,
                         .isFavorite = favorite,
                         .timestamp = kTime.addSecs(id)});
}

AddHistoryEntryAction addText(qint64 id, qint64 hash, int maxHistory = 200) {
  return {.id = id,
          .text = QStringLiteral("new %1").arg(id),
          .hash = hash,
          .appName = QStringLiteral("Editor"),
          .timestamp = kTime.addDays(1),
          .maxHistory = maxHistory};
}

QList<qint64> ids(const QList<ClipboardEntry>& entries) {
  QList<qint64> out;
  for (const auto& e : entries) out.append(e.id());
  return out;
}

// waitFor runs a local event loop until the action is done, so lambdas in an action may capture a
// test's locals by reference. The action is taken by value, which leaves the caller's own copy
// usable afterwards.
Result<void> run(HistoryNotifier& notifier, HistoryAction action) {
  return QCoro::waitFor(notifier.dispatch(std::move(action)));
}

TEST(HistoryNotifierAdd, KeepsEveryFavouriteAndTheNewestOthersUpToTheDepth) {
  MemoryHistoryStore store;
  // Newest first: ids 32..1; every third of the first 36 slots a favourite
  // until there are 12, mixed among 20 others.
  QList<qint64> favorites, others;
  for (qint64 id = 32; id >= 1; --id) {
    // The favourites are the first twelve ids not divisible by three, from 32 down to 16. The
    // others are 30, 27, 24, 21, 18 and then 15 down to 1.
    const bool favorite = favorites.size() < 12 && id % 3 != 0;
    (favorite ? favorites : others).append(id);
    store.stored.append(entry(id, favorite));
  }
  ASSERT_EQ(favorites.size(), 12);
  ASSERT_EQ(others.size(), 20);
  HistoryNotifier notifier(store);

  const AddHistoryEntryAction add = addText(33, 1, 10);
  ASSERT_TRUE(run(notifier, add).ok());

  // The new entry takes one of the ten places for others, so nine old ones stay: 30, 27, 24, 21,
  // 18, 15, 14, 13 and 12. With the twelve favourites that makes 22 entries, and ids 11 down to 1
  // leave.
  QList<qint64> keptOthers{33};
  keptOthers.append(others.mid(0, 9));
  QList<qint64> expected;
  for (const auto& e : notifier.state()) {
    if (e.isFavorite())
      EXPECT_TRUE(favorites.contains(e.id()));
    else
      EXPECT_TRUE(keptOthers.contains(e.id())) << e.id();
    expected.append(e.id());
  }
  EXPECT_EQ(notifier.state().size(), 22);
  EXPECT_EQ(notifier.state().first().id(), 33);
  ASSERT_EQ(store.saves.size(), 1);
  EXPECT_EQ(store.saves[0].removedIds, others.mid(9));  // in old order
  EXPECT_EQ(ids(store.saves[0].written), QList<qint64>{33});
  EXPECT_TRUE(store.saves[0].withOrder);
  EXPECT_EQ(ids(store.saves[0].entries), expected);
}

// The trim knows how many favourites the history holds from the changes made
// before it: after each of them, an add keeps every favourite and the newest
// others.
TEST(HistoryNotifierAdd, TrimsByTheFavouritesEarlierChangesLeft) {
  struct Step {
    HistoryAction action;
    bool fails = false;
  };
  // Each case starts from ids 6 to 1 with 5 and 2 as favourites, and ends with an add of 7 at
  // depth 3. As loaded, 7, 6 and 4 fill the depth, so 3 and 1 go. Unmarking 5 makes it count, so
  // 7, 6 and 5 fill the depth and 4 goes too. Copying 2 again turns it into 8, still a favourite,
  // and trims nothing itself, which is why the final add removes both 3 and 1.
  const struct {
    const char* name;
    QList<Step> before;
    QList<qint64> kept;
    QList<qint64> removed;
  } cases[] = {
      {"as loaded", {}, {7, 6, 5, 4, 2}, {3, 1}},
      {"a favourite unmarked", {{SetFavoriteAction{5, false}}}, {7, 6, 5, 2}, {4, 3, 1}},
      {"an entry marked", {{SetFavoriteAction{3, true}}}, {7, 6, 5, 4, 3, 2}, {1}},
      {"a favourite marked again", {{SetFavoriteAction{5, true}}}, {7, 6, 5, 4, 2}, {3, 1}},
      {"an unmarking that failed", {{SetFavoriteAction{5, false}, true}}, {7, 6, 5, 4, 2}, {3, 1}},
      {"a favourite deleted", {{DeleteHistoryEntryAction{5}}}, {7, 6, 4, 2}, {3, 1}},
      {"the favourites removed",
       {{RemoveHistoryEntriesAction{[](const ClipboardEntry& e) { return e.isFavorite(); }}}},
       {7, 6, 4},
       {3, 1}},
      {"a favourite copied again", {{addText(8, entry(2).hash(), 3)}}, {7, 8, 6, 5, 4}, {3, 1}},
      {"an earlier trim", {{addText(8, 500, 3)}}, {7, 8, 6, 5, 2}, {4}},
  };
  for (const auto& c : cases) {
    MemoryHistoryStore store;
    store.stored = {entry(6), entry(5, true), entry(4), entry(3), entry(2, true), entry(1)};
    HistoryNotifier notifier(store);
    for (const Step& step : c.before) {
      // A failed change must leave the count of favourites alone as well as the list: a count
      // lowered by the failed unmarking would make the next add trim the wrong number of entries.
      store.failWrites = step.fails;
      EXPECT_EQ(run(notifier, step.action).ok(), !step.fails) << c.name;
    }
    store.failWrites = false;
    ASSERT_TRUE(run(notifier, addText(7, 700, 3)).ok()) << c.name;
    EXPECT_EQ(ids(notifier.state()), c.kept) << c.name;
    EXPECT_EQ(ids(store.saves.last().entries), c.kept) << c.name;
    EXPECT_EQ(store.saves.last().order, c.kept) << c.name;
    EXPECT_EQ(store.saves.last().removedIds, c.removed) << c.name;
  }
}

TEST(HistoryNotifierAdd, ReCopyMovesTheEntryToTheTop) {
  MemoryHistoryStore store;
  store.stored = {entry(3), entry(2, true), entry(1)};
  HistoryNotifier notifier(store);
  bool imageSaved = false;
  std::optional<ClipboardEntry> announced;

  // Hash 1002 is already held by id 2, so this add is a move: the entry takes the new id 4, and 2
  // is reported as removed. Text and favourite mark come from the old entry, html and timestamp
  // from this action.
  AddHistoryEntryAction again = addText(4, entry(2).hash());
  again.html = QStringLiteral("<b>text 2</b>");
  again.saveImage = [&]() -> QCoro::Task<std::optional<QString>> {
    imageSaved = true;
    co_return QStringLiteral("never.png");
  };
  again.onAdded = [&](const ClipboardEntry& e) { announced = e; };
  ASSERT_TRUE(run(notifier, again).ok());

  EXPECT_EQ(ids(notifier.state()), (QList<qint64>{4, 3, 1}));
  const ClipboardEntry& moved = notifier.state().first();
  EXPECT_TRUE(moved.isFavorite());
  EXPECT_EQ(moved.text(), QStringLiteral("text 2"));
  EXPECT_EQ(moved.html(), QStringLiteral("<b>text 2</b>"));
  EXPECT_EQ(moved.timestamp(), again.timestamp);
  EXPECT_FALSE(imageSaved);
  EXPECT_EQ(announced, moved);
  EXPECT_EQ(store.saves[0].removedIds, QList<qint64>{2});
  EXPECT_EQ(store.saves[0].written, QList<ClipboardEntry>{moved});

  // The hash index follows the move: the same content again finds id 4.
  ASSERT_TRUE(run(notifier, addText(5, entry(2).hash())).ok());
  EXPECT_EQ(ids(notifier.state()), (QList<qint64>{5, 3, 1}));
}

// A stored history may hold one content twice: copying it again moves the
// older entry, and the newer one stays where it is.
TEST(HistoryNotifierAdd, ReCopyOfARepeatedContentMovesTheOlderEntry) {
  MemoryHistoryStore store;
  // Ids 3 and 1 both hold hash 77. The text "text 1" at the top shows that the new id 5 was built
  // from entry 1, not from entry 3 or from the action's own "new 5".
  const ClipboardEntry older = entry(1).copyWith({.hash = 77});
  store.stored = {entry(4), entry(3).copyWith({.hash = 77}), entry(2), older};
  HistoryNotifier notifier(store);
  ASSERT_TRUE(run(notifier, addText(5, 77)).ok());
  EXPECT_EQ(ids(notifier.state()), (QList<qint64>{5, 4, 3, 2}));
  EXPECT_EQ(notifier.state().first().text(), older.text());
  EXPECT_EQ(store.saves.last().removedIds, QList<qint64>{1});
}

TEST(HistoryNotifierAdd, FilePathsBecomeFilesAndFolders) {
  QTemporaryDir dir;
  QFile(dir.filePath("a.txt")).open(QIODevice::WriteOnly);
  MemoryHistoryStore store;
  HistoryNotifier notifier(store);
  AddHistoryEntryAction add = addText(1, 7);
  // A file, a folder and a path where nothing exists. The missing path is kept and listed as a
  // file, so it does not drop out of the entry.
  add.files = {dir.filePath("a.txt"), dir.path(), dir.filePath("gone")};
  ASSERT_TRUE(run(notifier, add).ok());
  EXPECT_EQ(
      notifier.state().first().files(),
      (QList<ClipboardEntryFile>{{dir.filePath("a.txt"), false}, {dir.path(), true}, {dir.filePath("gone"), false}}));
}

TEST(HistoryNotifierChanges, DeleteSetFavouriteAndRemove) {
  MemoryHistoryStore store;
  store.stored = {entry(3), entry(2), entry(1)};
  HistoryNotifier notifier(store);

  ASSERT_TRUE(run(notifier, SetFavoriteAction{9, true}).ok());
  ASSERT_TRUE(run(notifier, DeleteHistoryEntryAction{9}).ok());
  EXPECT_TRUE(store.saves.isEmpty()) << "unknown ids change nothing";

  // Marking moves nothing, so the save carries just the rewritten entry and withOrder is false.
  ASSERT_TRUE(run(notifier, SetFavoriteAction{2, true}).ok());
  EXPECT_TRUE(notifier.state()[1].isFavorite());
  EXPECT_FALSE(store.saves.last().withOrder);
  EXPECT_EQ(ids(store.saves.last().written), QList<qint64>{2});

  ASSERT_TRUE(run(notifier, RemoveHistoryEntriesAction{[](const ClipboardEntry& e) { return !e.isFavorite(); }}).ok());
  EXPECT_EQ(ids(notifier.state()), QList<qint64>{2});
  EXPECT_EQ(store.saves.last().removedIds, (QList<qint64>{3, 1}));
  EXPECT_FALSE(store.saves.last().emptied);

  // Deleting the last entry empties the history, which restarts the ids.
  ASSERT_TRUE(run(notifier, DeleteHistoryEntryAction{2}).ok());
  EXPECT_TRUE(notifier.state().isEmpty());
  EXPECT_TRUE(store.saves.last().emptied);
  EXPECT_EQ(store.saves.last().removedIds, QList<qint64>{2});
}

TEST(HistoryNotifierChanges, AFailingStoreLeavesTheHistoryAsItWas) {
  QTemporaryDir images;
  MemoryHistoryStore store;
  store.folder = images.path();
  store.stored = {entry(2, false, QStringLiteral("old.png")), entry(1)};
  QFile(images.filePath("old.png")).open(QIODevice::WriteOnly);
  HistoryNotifier notifier(store);
  const QList<ClipboardEntry> before = notifier.state();
  int changes = 0;
  QObject::connect(&notifier, &HistoryNotifier::stateChanged, [&] { ++changes; });
  store.failWrites = true;
  store.failure = QStringLiteral("PellikError: disk full");

  // At depth 1 this add would trim both 2 and 1, so going on after the failed save would also
  // delete old.png. Its own new.png is written before the save and has to be removed again when
  // the save fails.
  AddHistoryEntryAction withImage = addText(3, 77, 1);
  withImage.saveImage = [&]() -> QCoro::Task<std::optional<QString>> {
    QFile(images.filePath("new.png")).open(QIODevice::WriteOnly);
    co_return QStringLiteral("new.png");
  };
  const HistoryAction actions[] = {
      withImage,
      addText(4, entry(1).hash()),
      SetFavoriteAction{1, true},
      DeleteHistoryEntryAction{2},
      RemoveHistoryEntriesAction{[](const ClipboardEntry&) { return true; }},
  };
  for (const auto& action : actions) {
    const Result<void> result = run(notifier, action);
    // index() gives the kind of action, not its place in the array: both adds print 0, and the
    // other three print 1, 2 and 3.
    ASSERT_FALSE(result.ok()) << action.index();
    EXPECT_EQ(result.error().message, QStringLiteral("PellikError: disk full")) << action.index();
    EXPECT_EQ(notifier.state(), before) << action.index();
  }
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(QFile::exists(images.filePath("old.png")));
  EXPECT_FALSE(QFile::exists(images.filePath("new.png"))) << "an image without an entry";
}

TEST(HistoryNotifierChanges, ImagesOfEntriesThatLeaveAreDeletedAfterTheSave) {
  QTemporaryDir images;
  // This file lies exactly where "imgs/../outside.png" leads, so its survival shows that the name
  // was refused, not that the path missed.
  const QString outside = images.filePath("outside.png");
  QDir().mkpath(images.filePath("imgs"));
  MemoryHistoryStore store;
  store.folder = images.filePath("imgs");
  for (const char* name : {"kept.png", "trimmed.png", "deleted.png", "removed.png"}) {
    QFile(images.filePath(QStringLiteral("imgs/") + name)).open(QIODevice::WriteOnly);
  }
  QFile(outside).open(QIODevice::WriteOnly);
  store.stored = {entry(5, false, QStringLiteral("removed.png")), entry(4, false, QStringLiteral("../outside.png")),
                  entry(3, true, QStringLiteral("deleted.png")), entry(2, false, QStringLiteral("kept.png")),
                  entry(1, false, QStringLiteral("trimmed.png"))};
  HistoryNotifier notifier(store);

  ASSERT_TRUE(run(notifier, RemoveHistoryEntriesAction{[](const ClipboardEntry& e) { return e.id() >= 4; }}).ok());
  EXPECT_FALSE(QFile::exists(images.filePath("imgs/removed.png")));
  EXPECT_TRUE(QFile::exists(outside)) << "a stored name with a path is never followed";

  ASSERT_TRUE(run(notifier, DeleteHistoryEntryAction{3}).ok());
  EXPECT_FALSE(QFile::exists(images.filePath("imgs/deleted.png")));

  ASSERT_TRUE(run(notifier, addText(6, 99, 2)).ok());  // keeps 6 and 2, trims 1
  EXPECT_EQ(ids(notifier.state()), (QList<qint64>{6, 2}));
  EXPECT_FALSE(QFile::exists(images.filePath("imgs/trimmed.png")));
  EXPECT_TRUE(QFile::exists(images.filePath("imgs/kept.png")));
}

TEST(HistoryNotifierQueue, ActionsRunOneAtATimeInDispatchOrder) {
  MemoryHistoryStore store;
  store.slow = true;
  HistoryNotifier notifier(store);
  auto first = notifier.dispatch(addText(1, 1));
  auto second = notifier.dispatch(addText(2, 2));
  // The delete finds id 1 only if the first add has already run. Run earlier, it would write
  // nothing, and the log would hold two pairs of start and end instead of three.
  auto third = notifier.dispatch(DeleteHistoryEntryAction{1});
  EXPECT_TRUE(QCoro::waitFor(third).ok());
  EXPECT_TRUE(QCoro::waitFor(first).ok());
  EXPECT_TRUE(QCoro::waitFor(second).ok());
  EXPECT_EQ(store.log, (QStringList{"save start", "save end", "save start", "save end", "save start", "save end"}));
  EXPECT_EQ(ids(notifier.state()), QList<qint64>{2});
}

TEST(HistoryNotifierLoad, RepeatedIdsAreKeptOnce) {
  MemoryHistoryStore store;
  // Id 2 stands both first and last. The first place wins, which in a newest-first list is the
  // newer one.
  store.stored = {entry(2), entry(1), entry(2)};
  HistoryNotifier notifier(store);
  EXPECT_EQ(ids(notifier.state()), (QList<qint64>{2, 1}));
}

TEST(ClearHistoryFlow, RemovesCompactsAndEmptiesTheClipboard) {
  // The rows put the limit for compaction at a fifth of the entries: removing 199 of 1000 does not
  // start it, 200 of 1000 and 2 of 10 do. The current entry is spared when only favourites are
  // cleared: of favourites 1 and 2 and other entry 3, only 1 goes, and one of three is enough to
  // compact. When the clipboard is cleared as well, the current entry goes with the rest and
  // nothing is left.
  const struct {
    const char* name;
    std::optional<int> mask;
    int others;
    int favorites;
    std::optional<qint64> current;
    qsizetype left;
    bool compacted;
    bool clipboardEmptied;
  } cases[] = {
      {"cancelled", std::nullopt, 10, 0, std::nullopt, 10, false, false},
      {"nothing chosen", 0, 10, 0, std::nullopt, 10, false, false},
      {"clipboard only", kClearClipboard, 10, 0, std::nullopt, 10, false, true},
      {"2 of 10 compacts", kClearFavorites, 8, 2, std::nullopt, 8, true, false},
      {"1 of 10 does not", kClearFavorites, 9, 1, std::nullopt, 9, false, false},
      {"199 of 1000 does not", kClearFavorites, 801, 199, std::nullopt, 801, false, false},
      {"200 of 1000 compacts", kClearFavorites, 800, 200, std::nullopt, 800, true, false},
      {"the current favourite stays", kClearFavorites, 1, 2, 2, 2, true, false},
      {"everything with the clipboard", kClearClipboard | kClearHistory | kClearFavorites, 5, 5, 2, 0, true, true},
  };
  for (const auto& c : cases) {
    MemoryHistoryStore store;
    // Favourites are appended first and so get the lowest ids, which makes the current id 2 in the
    // table a favourite. Swapping the two loops would give that id to an ordinary entry in the row
    // with one other entry and two favourites only if more others were added.
    for (int i = 0; i < c.favorites; ++i) store.stored.append(entry(store.stored.size() + 1, true));
    for (int i = 0; i < c.others; ++i) store.stored.append(entry(store.stored.size() + 1));
    HistoryNotifier notifier(store);
    bool compacted = false, emptied = false;
    const Result<void> result = QCoro::waitFor(clearHistory(c.mask, c.current, notifier,
                                                            {.startCompaction = [&] { compacted = true; },
                                                             .emptyClipboard = [&]() -> Result<void> {
                                                               emptied = true;
                                                               return {};
                                                             }}));
    EXPECT_TRUE(result.ok()) << c.name;
    EXPECT_EQ(notifier.state().size(), c.left) << c.name;
    EXPECT_EQ(compacted, c.compacted) << c.name;
    EXPECT_EQ(emptied, c.clipboardEmptied) << c.name;
  }
}

// The clipboard is emptied last: when it cannot be, the entries are gone all
// the same, and the flow says the clipboard was not emptied.
TEST(ClearHistoryFlow, AClipboardThatCannotBeEmptiedFailsTheClear) {
  MemoryHistoryStore store;
  for (int i = 0; i < 3; ++i) store.stored.append(entry(store.stored.size() + 1));
  HistoryNotifier notifier(store);
  const Result<void> result = QCoro::waitFor(clearHistory(
      kClearClipboard | kClearHistory, std::nullopt, notifier,
      {.emptyClipboard = [] { return Result<void>(Error{QStringLiteral("The clipboard could not be written")}); }}));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, QStringLiteral("The clipboard could not be written"));
  EXPECT_TRUE(notifier.state().isEmpty());
}

}  // namespace
}  // namespace quorvane
