// The history store over real box files, with the key in a real Secret
// Service (gnome-keyring on the test's private session bus).
#include "history/persistence_test_support.h"

#include "history/clear_history.h"
#include "history/entry_adapters.h"

#include "history/pellik_engine.h"

#include "pellik/builtin_types.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "storage/testing/child_process.h"
#include "storage/testing/fault_injection_env.h"
#include "storage/testing/no_new_threads.h"

#include <QFile>

#include <gtest/gtest.h>

#include <system_error>
#include <thread>

namespace quorvane {
namespace {

using namespace quorvane::testing;
using pellik::Key;
using pellik::Value;

// A keychain that cannot be reached: encryption on then keeps the history
// in memory.
class FailingKeychain final : public SecureStorage {
 public:
  QCoro::Task<Result<QString>> read(const QString&) override {
    co_return Error{QStringLiteral("no keychain here"), Error::Kind::unavailable};
  }
  QCoro::Task<Result<void>> write(const QString&, const QString&) override {
    co_return Error{QStringLiteral("no keychain here"), Error::Kind::unavailable};
  }
};

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PersistenceService, ARestartKeepsTheEncryptedHistory) {
  Folders folders;
  {
    pellik::Pellik engine;
    auto service = start(folders, engine);
    ASSERT_TRUE(service);
    ASSERT_FALSE(service->isInMemory());
    HistoryNotifier notifier(*service);
    for (const char* text : {"first", "second", "third"}) {
      ASSERT_TRUE(copy(*service, notifier, QString::fromUtf8(text)).ok());
    }
    ASSERT_TRUE(QCoro::waitFor(notifier.dispatch(SetFavoriteAction{2, true})).ok());
  }
  EXPECT_TRUE(QFile::exists(folders.file("history_enc.pellik")));
  EXPECT_FALSE(QFile::exists(folders.file("history_plain.pellik")));
  EXPECT_FALSE(fileBytes(folders.file("history_enc.pellik")).contains("second")) << "the history is encrypted on disk";
  EXPECT_EQ(modeOf(folders.store()), 0700);
  EXPECT_EQ(modeOf(folders.app() + "/images"), 0700);

  pellik::Pellik engine;
  auto service = start(folders, engine);
  HistoryNotifier notifier(*service);
  EXPECT_EQ(texts(notifier.state()), (QStringList{"third", "second", "first"}));
  EXPECT_TRUE(notifier.state()[1].isFavorite());
  EXPECT_EQ(service->nextEntryId().value(), 4);
}

// Under umask 000 too, every folder the service makes, parents included, is
// the user's alone, and so is every file.
TEST(PersistenceService, EveryFolderItMakesIsPrivateWhateverTheUmask) {
  Folders folders;
  const QString share = folders.root.filePath(QStringLiteral("share"));
  const QString config = folders.root.filePath(QStringLiteral("config"));
  pellik::Pellik engine;
  const mode_t previous = ::umask(0);
  Result<std::unique_ptr<PersistenceService>> started =
      QCoro::waitFor(initPersistence({.appSupportFolder = share + QStringLiteral("/Quorvane"),
                                      .preferencesPath = config + QStringLiteral("/Quorvane/preferences.json"),
                                      .engine = &engine}));
  ::umask(previous);
  ASSERT_TRUE(started.ok()) << started.error().message.toStdString();
  ASSERT_FALSE((*started)->isInMemory());
  for (const QString& folder : {share, share + "/Quorvane", share + "/Quorvane/images", share + "/Quorvane/pellik",
                                config, config + "/Quorvane"}) {
    EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();
  }
  for (const QString& file : {config + "/Quorvane/preferences.json", share + "/Quorvane/pellik/history_enc.pellik",
                              share + "/Quorvane/pellik/history_enc.lock"}) {
    EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
  }
}

TEST(PersistenceService, EveryFieldSurvivesAnEncryptedBoxFile) {
  Folders folders;
  const ClipboardEntry full(
      {.id = 41,
       .text = QStringLiteral("grüße 😀"),
       .html = QStringLiteral("<b>grüße</b>"),
       .imageFile = QStringLiteral("Quorvane_2026-12-31_09.15.00.png"),
       .files = {{QStringLiteral("/home/u/dir"), true}, {QStringLiteral("/home/u/a b.txt"), false}},
       .hash = static_cast<qint64>(0xd52ab17091119123ULL),  // top bit set
       .appName = QStringLiteral("Firefox"),
       .isFavorite = true,
       .timestamp = QDateTime::fromMSecsSinceEpoch(1'767'000'000'123, Qt::LocalTime)});
  const ClipboardEntry bare({.id = 7, .timestamp = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)});
  {
    pellik::Pellik engine;
    auto service = start(folders, engine, true);
    ASSERT_FALSE(service->isInMemory());
    const Result<void> saved = QCoro::waitFor(service->saveHistory({.entries = {full, bare}, .written = {full, bare}}));
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
  }
  pellik::Pellik engine;
  auto service = start(folders, engine, true);
  EXPECT_EQ(service->loadHistory(), (QList<ClipboardEntry>{full, bare}));
}

TEST(PersistenceService, EncryptionOffUsesThePlainBox) {
  Folders folders;
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  HistoryNotifier notifier(*service);
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("visible")).ok());
  EXPECT_TRUE(fileBytes(folders.file("history_plain.pellik")).contains("visible"));
  EXPECT_FALSE(QFile::exists(folders.file("history_enc.pellik")));
}

// Writes entry records with the wrong kind of id, as a damaged or crafted
// file might hold them.
struct BadRecord {
  bool operator==(const BadRecord&) const = default;
};
class BadRecordAdapter final : public pellik::TypeAdapter<BadRecord> {
 public:
  int typeId() const override { return 0; }
  BadRecord read(pellik::ByteReader&) const override { return {}; }
  void write(pellik::ByteWriter& writer, const BadRecord&) const override {
    writer.writeByte(2);
    writer.writeByte(0);
    writer.writeValue(Value("8"));
    writer.writeByte(8);
    writer.writeValue(Value::of(pellik::DateTime(0)));
  }
};

TEST(PersistenceService, StoredNumbersAndRecordsAreNotTrusted) {
  Folders folders;
  {
    pellik::Pellik engine;
    auto service = start(folders, engine, false);
    pellik::Box& box = service->historyBox()->box();
    const auto stored = [](qint64 id) {
      return toStoredValue(ClipboardEntry({.id = id,
                                           .text = QStringLiteral("entry %1").arg(id),
                                           .hash = id,
                                           .timestamp = QDateTime::fromMSecsSinceEpoch(id, Qt::UTC)}));
    };
    box.put(Key(1), stored(1));
    box.put(Key(3), stored(3));
    box.put(Key(6), stored(4));  // stored under another id than its own
    box.put(Key(7), stored(7));  // listed by no order
  }
  {
    pellik::Pellik other;
    other.initStorageEngine(folders.store().toStdString());
    other.registerAdapter(std::make_shared<BadRecordAdapter>());
    auto box = other.openBox("history_plain");
    box->put(Key(8), Value::of(BadRecord{}));
    box->put(Key(HistoryBox::kOrderKey),
             Value::list({Value(5), Value(3), Value(3), Value(0), Value(-1), Value(int64_t(1) << 40), Value("2"),
                          Value(8), Value(6), Value(1)}));
    box->close();
  }

  LogCapture log;
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  ASSERT_FALSE(service->isInMemory()) << log.all().toStdString();
  EXPECT_EQ(texts(service->loadHistory()), (QStringList{"entry 3", "entry 1"}));
  EXPECT_TRUE(log.contains("Skipping history entry stored under id 6 with id 4")) << log.all().toStdString();
  EXPECT_TRUE(log.contains("Skipping unreadable history entry 8: Field id has the wrong kind"))
      << log.all().toStdString();

  pellik::Box& box = service->historyBox()->box();
  const struct {
    Value nextId;
    qint64 expected;
  } cases[] = {
      {Value(), 9},  // the order lists 8: new ids stay clear of it
      {Value("abc"), 9}, {Value(-5), 9}, {Value(int64_t(1) << 40), 9}, {Value(20), 21},
  };
  for (const auto& c : cases) {
    box.put(Key(HistoryBox::kNextIdKey), c.nextId);
    EXPECT_EQ(service->nextEntryId().value(), c.expected) << c.nextId.toString();
    EXPECT_EQ(box.get(Key(HistoryBox::kNextIdKey)), Value(c.expected));
  }
}

// The order a save writes (each id once, newest first) and orders of other
// shapes pick the same records out of the same box: listed ids without a
// record, records no order lists, an entry under another id than its own,
// an unreadable record and a value that is no entry are all left out, and
// the skipped entries are reported in the order's order.
TEST(PersistenceService, EveryShapeOfStoredOrderPicksTheSameEntries) {
  Folders folders;
  const auto stored = [](qint64 id) {
    return toStoredValue(ClipboardEntry({.id = id,
                                         .text = QStringLiteral("entry %1").arg(id),
                                         .hash = id,
                                         .timestamp = QDateTime::fromMSecsSinceEpoch(id, Qt::UTC)}));
  };
  {
    pellik::Pellik engine;
    auto service = start(folders, engine, false);
    pellik::Box& box = service->historyBox()->box();
    for (const qint64 id : {2, 4, 7, 12, 13}) box.put(Key(std::int64_t(id)), stored(id));
    // More records than a pass over the box has in hand at once.
    for (qint64 id = 20; id <= 120; ++id) box.put(Key(std::int64_t(id)), stored(id));
    box.put(Key(5), stored(9));  // stored under another id than its own
    box.put(Key(11), Value("no entry"));
  }
  {
    pellik::Pellik other;
    other.initStorageEngine(folders.store().toStdString());
    other.registerAdapter(std::make_shared<BadRecordAdapter>());
    auto box = other.openBox("history_plain");
    box->put(Key(10), Value::of(BadRecord{}));
    box->close();
  }

  // Newest first as a save writes it, with 120 down to 20 before the
  // others: the pass over the box meets the skipped records after them.
  std::vector<std::int64_t> longOrder{125};
  QStringList longTexts;
  for (qint64 id = 120; id >= 20; --id) {
    longOrder.push_back(id);
    longTexts.append(QStringLiteral("entry %1").arg(id));
  }
  longOrder.insert(longOrder.end(), {13, 11, 10, 5, 4, 2});
  longTexts.append({"entry 13", "entry 4", "entry 2"});
  const struct {
    const char* name;
    std::vector<std::int64_t> order;
    QStringList texts;
  } cases[] = {
      {"newest first, as a save writes it",
       {14, 13, 11, 10, 7, 5, 4, 3, 2},
       {"entry 13", "entry 7", "entry 4", "entry 2"}},
      {"a long order newest first", longOrder, longTexts},
      {"oldest first", {2, 3, 4, 5, 7, 10, 11, 13, 14}, {"entry 2", "entry 4", "entry 7", "entry 13"}},
      {"repeats and ids out of range",
       {13, 2, 13, 0, 7, 4, -1, 2, 5, 10},
       {"entry 13", "entry 2", "entry 7", "entry 4"}},
      {"one id", {7}, {"entry 7"}},
      {"only ids without a record", {9, 8, 3}, {}},
      {"none", {}, {}},
  };
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  ASSERT_FALSE(service->isInMemory());
  for (const auto& c : cases) {
    service->historyBox()->box().put(Key(HistoryBox::kOrderKey), Value::intList(c.order));
    LogCapture log;
    EXPECT_EQ(texts(service->loadHistory()), c.texts) << c.name;
    // Each skipped entry once, in the order's order.
    QStringList reported;
    for (const std::int64_t id : c.order) {
      const QString line = id == 5 ? QStringLiteral("Skipping history entry stored under id 5 with id 9")
                           : id == 10
                               ? QStringLiteral("Skipping unreadable history entry 10: Field id has the wrong kind")
                               : QString();
      if (!line.isEmpty() && !reported.contains(line)) reported.append(line);
    }
    QStringList skipped;
    for (const QString& line : log.lines) {
      if (line.contains(QStringLiteral("Skipping"))) skipped.append(line.section(QStringLiteral(": "), 1, -1));
    }
    EXPECT_EQ(skipped, reported) << c.name;
  }
}

// The last id is handed out once; after it, and when the box cannot be
// read at all, there is no id (never 0, never one handed out before).
TEST(PersistenceService, NoIdWhenTheIdsRunOutOrTheBoxCannotBeRead) {
  Folders folders;
  LogCapture log;
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  pellik::Box& box = service->historyBox()->box();
  box.put(Key(HistoryBox::kNextIdKey), Value(std::int64_t(kMaxStoredId - 1)));
  EXPECT_EQ(service->nextEntryId().value(), kMaxStoredId);
  EXPECT_FALSE(service->nextEntryId().ok()) << "every id is taken";
  EXPECT_FALSE(service->nextEntryId().ok());
  EXPECT_TRUE(log.contains("PersistenceService: Failed to hand out an entry id: PellikError: No entry ids left"))
      << log.all().toStdString();

  box.close();
  EXPECT_FALSE(service->nextEntryId().ok()) << "the box cannot be read";
  EXPECT_TRUE(log.contains("Failed to hand out an entry id: PellikError: Box has already been closed."))
      << log.all().toStdString();
}

// Without a box the ids come from memory, and run out the same way.
TEST(PersistenceService, NoIdWhenTheInMemoryIdsRunOut) {
  Folders folders;
  FailingKeychain keychain;
  pellik::Pellik engine;
  auto service = start(folders, engine, true, &keychain);
  ASSERT_TRUE(service->isInMemory());
  const ClipboardEntry last(
      {.id = kMaxStoredId, .text = QStringLiteral("last"), .timestamp = QDateTime::currentDateTime()});
  ASSERT_TRUE(QCoro::waitFor(service->saveHistory({.entries = {last}, .written = {last}})).ok());
  EXPECT_FALSE(service->nextEntryId().ok());
}

TEST(PersistenceService, DeletingTheLastEntryRestartsTheIds) {
  Folders folders;
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  HistoryNotifier notifier(*service);
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("a")).ok());
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("b")).ok());
  ASSERT_TRUE(QCoro::waitFor(notifier.dispatch(DeleteHistoryEntryAction{1})).ok());
  EXPECT_EQ(service->nextEntryId().value(), 3);
  ASSERT_TRUE(QCoro::waitFor(notifier.dispatch(DeleteHistoryEntryAction{2})).ok());
  EXPECT_EQ(service->historyBox()->box().get(Key(HistoryBox::kNextIdKey)), Value(0));
  EXPECT_EQ(service->nextEntryId().value(), 1);
}

// The next id follows the order each save leaves in the box, whether the
// save ended well, failed before writing, or failed after its order was
// written.
TEST(PersistenceService, TheNextIdFollowsTheStoredOrderAfterEverySave) {
  const auto entry = [](qint64 id) {
    return ClipboardEntry({.id = id, .text = QStringLiteral("e%1").arg(id), .timestamp = QDateTime::currentDateTime()});
  };
  const struct {
    const char* name;
    HistorySave save;
    int failingWrite;  // 0: none
    bool saved;
    qint64 next;
  } cases[] = {
      {"an order listing a higher id",
       {.entries = {entry(40), entry(2), entry(1)}, .written = {entry(40)}},
       0,
       true,
       41},
      {"a save that wrote nothing", {.entries = {entry(40), entry(2), entry(1)}, .written = {entry(40)}}, 1, false, 4},
      {"deletes that failed after the order",
       {.entries = {entry(40)}, .removedIds = {2, 1}, .written = {entry(40)}},
       2,
       false,
       41},
      {"the highest trimmed", {.entries = {entry(1)}, .removedIds = {2}}, 0, true, 4},
      {"emptied", {.entries = {}, .removedIds = {2, 1}, .emptied = true}, 0, true, 1},
  };
  for (const auto& c : cases) {
    Folders folders;
    pellik::FaultInjectionEnv env;
    pellik::Pellik engine(env);
    auto service = start(folders, engine, false);
    ASSERT_TRUE(
        QCoro::waitFor(service->saveHistory({.entries = {entry(2), entry(1)}, .written = {entry(2), entry(1)}})).ok());
    ASSERT_EQ(service->nextEntryId().value(), 3) << c.name;
    if (c.failingWrite) env.failWrite(c.failingWrite);
    EXPECT_EQ(QCoro::waitFor(service->saveHistory(c.save)).ok(), c.saved) << c.name;
    env.clearFaults();
    EXPECT_EQ(service->nextEntryId().value(), c.next) << c.name;
  }
}

// A crash between the two appends of a save, played by a write that fails.
TEST(PersistenceService, ASaveCutShortLosesNoListedEntry) {
  const struct {
    const char* name;
    int failingWrite;
    size_t bytesFirst;
    QStringList afterRestart;
  } cases[] = {
      {"the deletes never reach the file", 2, 0, {"new"}},
      {"the first append is torn inside its first frame", 1, 10, {"two", "one"}},
      {"nothing reaches the file", 1, 0, {"two", "one"}},
  };
  for (const auto& c : cases) {
    Folders folders;
    {
      pellik::FaultInjectionEnv env;
      pellik::Pellik engine(env);
      auto service = start(folders, engine, false);
      HistoryNotifier notifier(*service);
      ASSERT_TRUE(copy(*service, notifier, QStringLiteral("one")).ok());
      ASSERT_TRUE(copy(*service, notifier, QStringLiteral("two")).ok());
      const qint64 id = service->nextEntryId().value();
      env.failWrite(c.failingWrite, c.bytesFirst);
      // Depth 1: adding trims both older entries.
      const Result<void> added = QCoro::waitFor(notifier.dispatch(textClip(id, QStringLiteral("new"), 1)));
      EXPECT_FALSE(added.ok()) << c.name;
      EXPECT_EQ(texts(notifier.state()), (QStringList{"two", "one"})) << c.name;
    }
    pellik::Pellik engine;
    auto service = start(folders, engine, false);
    EXPECT_EQ(texts(service->loadHistory()), c.afterRestart) << c.name;
  }
}

// A capture writes the entry, the order and the last id handed out; the
// schema version goes in once, not with every capture.
TEST(PersistenceService, ACaptureWritesOnlyWhatChanged) {
  Folders folders;
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  HistoryNotifier notifier(*service);
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("one")).ok());
  QStringList written;
  const auto subscription = service->historyBox()->box().watch([&](const pellik::BoxChange& change) {
    written.append(change.key.isInt() ? QStringLiteral("entry") : QString::fromStdString(change.key.asString()));
  });
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("two")).ok());
  EXPECT_EQ(written, (QStringList{"__next_id__", "entry", "__order__"}));
  EXPECT_EQ(service->historyBox()->box().get(pellik::Key("__schema_version__")), pellik::Value(4));
}

// The box is read on a thread of its own at start; a start that cannot have
// one reads it on the engine's thread, and the history stays in its box.
TEST(PersistenceService, AStartWithoutAThreadForTheBoxReadOpensTheBoxAllTheSame) {
  Folders folders;
  {
    pellik::Pellik engine;
    auto service = start(folders, engine, false);
    ASSERT_TRUE(service);
    HistoryNotifier notifier(*service);
    ASSERT_TRUE(copy(*service, notifier, QStringLiteral("first")).ok());
    ASSERT_TRUE(copy(*service, notifier, QStringLiteral("second")).ok());
  }
  LogCapture log;
  pellik::Pellik engine;
  std::unique_ptr<PersistenceService> service;
  {
    const pellik::testing::NoNewThreads noThreads;
    ASSERT_THROW(std::thread([] {}).join(), std::system_error) << "no thread can be started here";
    service = start(folders, engine, false);
  }
  ASSERT_TRUE(service);
  ASSERT_FALSE(service->isInMemory()) << log.all().toStdString();
  EXPECT_TRUE(
      log.contains("PersistenceService: Could not start a thread to read the history box, reading it on this one: "))
      << log.all().toStdString();
  HistoryNotifier notifier(*service);
  EXPECT_EQ(texts(notifier.state()), (QStringList{"second", "first"}));
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("third")).ok());
  EXPECT_EQ(texts(service->loadHistory()), (QStringList{"third", "second", "first"}));
}

TEST(PersistenceService, ABoxLockedByAnotherProcessKeepsTheHistoryInMemory) {
  Folders folders;
  const std::string store = folders.store().toStdString();
  pellik::testing::ChildProcess holder([store](const pellik::testing::ChildProcess::Channel& channel) {
    pellik::Pellik engine;
    engine.initStorageEngine(store);
    engine.openBox("history_plain");
    channel.say("open");
    channel.hear();
    return 0;
  });
  ASSERT_EQ(holder.hear(), "open");

  LogCapture log;
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  ASSERT_TRUE(service);
  EXPECT_TRUE(service->isInMemory());
  EXPECT_TRUE(log.contains(
      "PersistenceService: Pellik history store initialization failed, keeping in-memory history for now: "))
      << log.all().toStdString();

  // The program keeps working in memory: ids go on from the highest, and an
  // emptied history starts them at 1 again.
  HistoryNotifier notifier(*service);
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("a")).ok());
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("b")).ok());
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("a")).ok());  // a re-copy: id 3
  EXPECT_EQ(texts(notifier.state()), (QStringList{"a", "b"}));
  ASSERT_TRUE(
      QCoro::waitFor(notifier.dispatch(RemoveHistoryEntriesAction{[](const ClipboardEntry&) { return true; }})).ok());
  EXPECT_EQ(service->nextEntryId().value(), 1);
  ASSERT_TRUE(QCoro::waitFor(notifier.dispatch(textClip(1, QStringLiteral("kept")))).ok());
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("also kept")).ok());

  // Once the other process lets go, switching encryption on deletes both
  // boxes and writes the history that was only in memory to the new one.
  holder.say("done");
  EXPECT_EQ(holder.wait(), 0);
  QCoro::waitFor(service->resetHistoryStore(true));
  ASSERT_FALSE(service->isInMemory());
  EXPECT_FALSE(QFile::exists(folders.file("history_plain.pellik")));
  EXPECT_FALSE(QFile::exists(folders.file("history_plain.lock")));
  EXPECT_EQ(texts(service->loadHistory()), (QStringList{"also kept", "kept"}));
  EXPECT_EQ(service->nextEntryId().value(), 3);
}

// A FIFO (or another file that is not a regular one) in place of the
// history box: refused when opening, with an error that names it, and the
// history is kept in memory as for a box held by another process; the FIFO
// is neither read nor replaced.
TEST(PersistenceService, AHistoryBoxThatIsNotARegularFileKeepsTheHistoryInMemory) {
  for (const bool encrypt : {true, false}) {
    SCOPED_TRACE(encrypt);
    Folders folders;
    const QString box = folders.file(encrypt ? "history_enc.pellik" : "history_plain.pellik");
    ASSERT_TRUE(QDir().mkpath(folders.store()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(box).constData(), 0600), 0);
    LogCapture log;
    pellik::Pellik engine;
    auto service = start(folders, engine, encrypt);
    ASSERT_TRUE(service);
    EXPECT_TRUE(service->isInMemory());
    EXPECT_TRUE(
        log.contains("PersistenceService: Pellik history store initialization failed, keeping in-memory "
                     "history for now: PellikError: open failed for \"" +
                     box + "\": not a regular file"))
        << log.all().toStdString();
    HistoryNotifier notifier(*service);
    ASSERT_TRUE(copy(*service, notifier, QStringLiteral("kept in memory")).ok());
    EXPECT_EQ(texts(service->loadHistory()), QStringList{"kept in memory"});
    struct stat st {};
    EXPECT_TRUE(::stat(QFile::encodeName(box).constData(), &st) == 0 && S_ISFIFO(st.st_mode))
        << "the FIFO is still there";
  }
}

// Every write of the history box reaches the device before it counts.
TEST(PersistenceService, TheHistoryBoxSyncsEveryWrite) {
  Folders folders;
  pellik::FaultInjectionEnv env;
  pellik::Pellik engine(env);
  auto service = start(folders, engine, false);
  ASSERT_FALSE(service->isInMemory());
  HistoryNotifier notifier(*service);
  const std::string box = folders.file("history_plain.pellik").toStdString();
  // One sync for the whole copy, after its last append: the id taken for
  // it, and the deletes of a copy that trims the history, go to the device
  // with the entry's save.
  for (const int depth : {200, 1}) {
    env.clearJournal();
    ASSERT_TRUE(copy(*service, notifier, QStringLiteral("durable"), depth).ok());
    EXPECT_EQ(env.journal(), std::vector<std::string>{"sync-data " + box}) << depth;
  }
  EXPECT_FALSE(service->historyBox()->box().containsKey(Key(1))) << "the trimmed entry is deleted";
  // When the box holds none of the removed ids there is no delete to
  // append: the entry's own append is the synced one.
  const ClipboardEntry lone({.id = 50, .text = QStringLiteral("lone"), .timestamp = QDateTime::currentDateTime()});
  env.clearJournal();
  ASSERT_TRUE(QCoro::waitFor(service->saveHistory({.entries = {lone}, .removedIds = {999}, .written = {lone}})).ok());
  EXPECT_EQ(env.journal(), std::vector<std::string>{"sync-data " + box});
  // A sync that fails is a save that failed: the history stays as it was.
  env.failSync(1);
  EXPECT_FALSE(copy(*service, notifier, QStringLiteral("not durable")).ok());
  EXPECT_EQ(texts(notifier.state()), QStringList{"durable"});
}

// The in-memory history cannot be written into the box a reset opened: it
// stays in memory, whole, rather than behind an empty box.
TEST(PersistenceService, AFailedMoveIntoTheBoxKeepsTheHistoryInMemory) {
  Folders folders;
  FailingKeychain keychain;
  pellik::FaultInjectionEnv env;
  pellik::Pellik engine(env);
  auto service = start(folders, engine, true, &keychain);
  ASSERT_TRUE(service->isInMemory());
  HistoryNotifier notifier(*service);
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("only in memory")).ok());

  LogCapture log;
  env.failWrite(2);  // the first write is the new box's lock file
  QCoro::waitFor(service->resetHistoryStore(false));
  env.clearFaults();
  EXPECT_TRUE(service->isInMemory());
  EXPECT_EQ(texts(service->loadHistory()), QStringList{"only in memory"});
  EXPECT_TRUE(
      log.contains("PersistenceService: Failed to move the in-memory history into the store, keeping it "
                   "in memory: "))
      << log.all().toStdString();
  // A later reset that works moves it after all.
  QCoro::waitFor(service->resetHistoryStore(false));
  ASSERT_FALSE(service->isInMemory());
  EXPECT_EQ(texts(service->loadHistory()), QStringList{"only in memory"});
}

// A box that cannot be deleted when the store is reset (another process has
// it open) is said, not passed over: its history is still on disk.
TEST(PersistenceService, ABoxThatCannotBeDeletedAtAResetIsLogged) {
  Folders folders;
  pellik::Pellik engine;
  auto service = start(folders, engine, true);
  ASSERT_FALSE(service->isInMemory());
  const std::string store = folders.store().toStdString();
  pellik::testing::ChildProcess holder([store](const pellik::testing::ChildProcess::Channel& channel) {
    pellik::Pellik other;
    other.initStorageEngine(store);
    other.openBox("history_plain")->put(1, "left on disk");
    channel.say("open");
    channel.hear();
    return 0;
  });
  ASSERT_EQ(holder.hear(), "open");
  LogCapture log;
  QCoro::waitFor(service->resetHistoryStore(true));
  EXPECT_TRUE(log.contains("PersistenceService: Failed to delete the history box history_plain: "))
      << log.all().toStdString();
  EXPECT_FALSE(service->isInMemory());
  EXPECT_TRUE(QFile::exists(folders.file("history_plain.pellik")));
  holder.say("done");
  EXPECT_EQ(holder.wait(), 0);
}

// The deletes of a save fail after its order was written: the records the
// order no longer lists go with the next save, or, after a restart, with
// the next compaction.
TEST(PersistenceService, RecordsLeftByFailedDeletesAreRemovedLater) {
  Folders folders;
  const auto entry = [](qint64 id) {
    return ClipboardEntry({.id = id, .text = QStringLiteral("e%1").arg(id), .timestamp = QDateTime::currentDateTime()});
  };
  {
    pellik::FaultInjectionEnv env;
    pellik::Pellik engine(env);
    auto service = start(folders, engine, false);
    ASSERT_TRUE(
        QCoro::waitFor(service->saveHistory({.entries = {entry(2), entry(1)}, .written = {entry(2), entry(1)}})).ok());
    pellik::Box& box = service->historyBox()->box();
    env.failWrite(2);
    EXPECT_FALSE(QCoro::waitFor(service->saveHistory({.entries = {entry(2)}, .removedIds = {1}})).ok());
    env.clearFaults();
    ASSERT_TRUE(box.containsKey(Key(1))) << "left over";
    ASSERT_TRUE(QCoro::waitFor(service->saveHistory({.entries = {entry(3), entry(2)}, .written = {entry(3)}})).ok());
    EXPECT_FALSE(box.containsKey(Key(1))) << "removed with the next save";
    EXPECT_EQ(texts(service->loadHistory()), (QStringList{"e3", "e2"}));

    env.failWrite(2);
    EXPECT_FALSE(QCoro::waitFor(service->saveHistory({.entries = {entry(3)}, .removedIds = {2}})).ok());
    env.clearFaults();
  }
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  pellik::Box& box = service->historyBox()->box();
  ASSERT_TRUE(box.containsKey(Key(2))) << "left over by the run before";
  service->compactHistoryBox();
  EXPECT_FALSE(box.containsKey(Key(2))) << "removed by the compaction";
  EXPECT_EQ(texts(service->loadHistory()), QStringList{"e3"});
}

TEST(PersistenceService, ClearingMuchCompactsTheBox) {
  Folders folders;
  pellik::Pellik engine;
  auto service = start(folders, engine, false);
  HistoryNotifier notifier(*service);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(copy(*service, notifier, QStringLiteral("clip %1").arg(i)).ok());
  ASSERT_TRUE(QCoro::waitFor(notifier.dispatch(SetFavoriteAction{3, true})).ok());
  const qint64 before = QFileInfo(folders.file("history_plain.pellik")).size();
  const Result<void> cleared = QCoro::waitFor(
      clearHistory(kClearHistory, std::nullopt, notifier, {.startCompaction = [&] { service->startCompaction(); }}));
  ASSERT_TRUE(cleared.ok());
  EXPECT_EQ(texts(notifier.state()), QStringList{"clip 2"});
  EXPECT_EQ(service->historyBox()->box().deletedFrameCount(), 0);
  EXPECT_LT(QFileInfo(folders.file("history_plain.pellik")).size(), before);
  EXPECT_EQ(texts(service->loadHistory()), QStringList{"clip 2"});
}

TEST(PersistenceService, SwitchingEncryptionDeletesBothBoxes) {
  Folders folders;
  pellik::Pellik engine;
  auto service = start(folders, engine, true);
  HistoryNotifier notifier(*service);
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("secret")).ok());
  QCoro::waitFor(service->resetHistoryStore(false));
  EXPECT_FALSE(QFile::exists(folders.file("history_enc.pellik")));
  EXPECT_TRUE(QFile::exists(folders.file("history_plain.pellik")));
  EXPECT_TRUE(service->loadHistory().isEmpty());
  QCoro::waitFor(service->resetHistoryStore(true));
  EXPECT_FALSE(QFile::exists(folders.file("history_plain.pellik")));
  EXPECT_TRUE(QFile::exists(folders.file("history_enc.pellik")));
}

// Replaces the key every other test shares, and puts it back after, so that
// the tests may run in any order.
TEST(PersistenceServiceKey, ANewKeyKeepsTheOldHistoryAside) {
  SecretServiceStorage keychain;
  const Result<QString> shared = QCoro::waitFor(keychain.read(HistoryEncryptionKeyStore::kItemKey));
  struct PutBack {
    SecretServiceStorage& keychain;
    Result<QString> key;
    ~PutBack() {
      if (key) (void)QCoro::waitFor(keychain.write(HistoryEncryptionKeyStore::kItemKey, *key));
    }
  } putBack{keychain, shared};
  Folders folders;
  {
    pellik::Pellik engine;
    auto service = start(folders, engine, true);
    HistoryNotifier notifier(*service);
    ASSERT_TRUE(copy(*service, notifier, QStringLiteral("under the old key")).ok());
  }
  const QByteArray oldBytes = fileBytes(folders.file("history_enc.pellik"));
  ASSERT_FALSE(oldBytes.isEmpty());
  ASSERT_TRUE(QCoro::waitFor(keychain.write(HistoryEncryptionKeyStore::kItemKey,
                                            QString::fromLatin1(QByteArray(31, 'x').toBase64())))
                  .ok());

  LogCapture log;
  pellik::Pellik engine;
  auto service = start(folders, engine, true);
  ASSERT_FALSE(service->isInMemory());
  EXPECT_TRUE(log.contains("HistoryEncryptionKeyStore: Invalid key length for history_encryption_key_v1: 31"));
  const QString sideFile = folders.file("history_enc.pellik.corrupt");
  EXPECT_TRUE(log.contains("the history encrypted under the previous key (" + QString::number(oldBytes.size()) +
                           " bytes) was kept in " + sideFile))
      << log.all().toStdString();
  EXPECT_EQ(fileBytes(sideFile), oldBytes);
  EXPECT_TRUE(service->loadHistory().isEmpty());
  HistoryNotifier notifier(*service);
  EXPECT_TRUE(copy(*service, notifier, QStringLiteral("under the new key")).ok());
}

}  // namespace
}  // namespace quorvane
