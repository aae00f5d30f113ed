// The entry actions against the real CLIPBOARD selection of a private X
// server (read back by xclip, another process) and a stand-in xdg-email on
// PATH that records the arguments it was started with.

#include "clipboard/entry_actions.h"
#include "history/testing/memory_history_store.h"
#include "platform/system_clipboard.h"
#include "platform/testing/qt_test_environment.h"
#include "platform/testing/run_program.h"
#include "platform/testing/spin_until.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// GoogleTest takes ownership of the environment and sets it up before the first test, so the
// application object exists when the fixtures use the clipboard.
const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QGuiApplication>("entry_actions_test"));

// Reads through a separate process, so a test sees what other applications would get and not this
// process's own copy.
QByteArray readBack(const QString& target) {
  return runProgram("xclip", {"-o", "-selection", "clipboard", "-t", target});
}

// Another process takes the clipboard with `text`. xclip claims it from a
// child it leaves running, so wait until the claim is in place: a late one
// would overwrite what the test writes next.
void copyElsewhere(const QByteArray& text) {
  runProgram("xclip", {"-selection", "clipboard", "-i"}, text);
  // A failed assertion leaves only this helper, so the calling test goes on after it.
  ASSERT_TRUE(spinUntil([&] { return readBack("UTF8_STRING") == text; }));
}

// The clipboard state's source: a clipboard holding one text.
class TextClipboard : public SystemClipboard {
 public:
  std::optional<QStringList> formats() override { return QStringList{"text/plain"}; }
  QByteArray data(const QString&) override { return "current"; }
  QString text() override { return "current"; }
  QString html() override { return {}; }
  // Refuses writes: this source only feeds the clipboard state, while the actions write to the
  // fixture's QtSystemClipboard.
  bool write(std::unique_ptr<QMimeData>) override { return false; }
};

// Two text entries, of which id 2 counts as the one on the clipboard. The state is fed from
// TextClipboard, so which entry is current does not depend on what the X selection holds during a
// test.
class EntryActionsTest : public ::testing::Test {
 protected:
  EntryActionsTest() {
    images = root.filePath("images");
    QDir().mkpath(images);
    QImage(4, 4, QImage::Format_RGB32).save(images + "/shot.png");
    // The files stay empty because only their paths matter; the name with a space shows up any
    // missing URL encoding or split argument.
    for (const char* name : {"one.txt", "two words.pdf"}) {
      QFile file(root.filePath(name));
      file.open(QIODevice::WriteOnly);
    }
    QDir().mkpath(root.filePath("Folder"));
    // The tests rely on this order: first() is the current entry with id 2, last() the other one
    // with id 1.
    store.stored = {ClipboardEntry({.id = 2, .text = "current", .hash = 2}),
                    ClipboardEntry({.id = 1, .text = "older", .hash = 1})};
    history = std::make_unique<HistoryNotifier>(store);
    // The callback answers 2 for whatever was captured, which makes 2 the history id of the state.
    state = std::make_unique<ClipboardStateNotifier>(
        stateSource, nullptr,
        [](ClipboardState, std::optional<QString>) -> QCoro::Task<std::optional<qint64>> { co_return 2; });
    // Waits for the dispatch to end, so the history id is known before a test body runs.
    QCoro::waitFor(state->dispatch({}));
  }

  // Each call makes a new object over the same services, so notices and filter resets add up
  // across calls within a test. The mounted function keeps its default, which is true, so notices
  // are shown.
  EntryActions actions() {
    return EntryActions({.clipboard = &clipboard,
                         .history = history.get(),
                         .clipboardState = state.get(),
                         .mail = &mail,
                         .imagesFolder = images,
                         .showNotice = [this](const QString& message) { notices << message; },
                         .resetFilters = [this] { ++filterResets; }});
  }

  QList<qint64> ids() const {
    QList<qint64> result;
    for (const ClipboardEntry& e : history->state()) result << e.id();
    return result;
  }

  // Members are destroyed in reverse order, so the two notifiers go before the store and the
  // source they were built with, and the temporary folder goes last.
  QTemporaryDir root;
  QString images;
  QtSystemClipboard clipboard;
  TextClipboard stateSource;
  MemoryHistoryStore store;
  std::unique_ptr<HistoryNotifier> history;
  std::unique_ptr<ClipboardStateNotifier> state;
  XdgEmailComposer mail;
  QStringList notices;
  int filterResets = 0;
};

TEST_F(EntryActionsTest, DroppedFileUrlsGoOnTheClipboardAndResetTheFilters) {
  const QString one = root.filePath("one.txt");
  const QString two = root.filePath("two words.pdf");
  QMimeData drop;
  // The web link sits between the two files, so the test shows both that it is dropped and that
  // the files around it keep their order.
  drop.setData("text/uri-list", (QUrl::fromLocalFile(one).toEncoded() + "\r\nhttps://example.org/\r\n" +
                                 QUrl::fromLocalFile(two).toEncoded() + "\r\n"));
  // The text must not win over the file URLs: only the paths make up the entry that is written.
  drop.setText("also some text");
  EXPECT_TRUE(actions().onFilesDropped(drop));
  EXPECT_EQ(filterResets, 1);
  EXPECT_EQ(readBack("text/uri-list"),
            QUrl::fromLocalFile(one).toEncoded() + "\r\n" + QUrl::fromLocalFile(two).toEncoded() + "\r\n")
      << "the file URLs in their order; the web link is not a file";
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(EntryActionsTest, ADropWithoutFilesChangesNothing) {
  // The selection belongs to another process with a known text, so any write by the actions would
  // replace it and be noticed.
  copyElsewhere("kept");
  QMimeData text;
  text.setText("dropped text");
  QMimeData links;
  // The second address has the file scheme but names another host, so it is no more a local file
  // than the web link.
  links.setData("text/uri-list", "https://example.org/\r\nfile://elsewhere/etc/passwd\r\n");
  for (const QMimeData* drop : {&text, &links}) {
    EXPECT_FALSE(actions().onFilesDropped(*drop));
    EXPECT_EQ(filterResets, 0);
    EXPECT_EQ(readBack("UTF8_STRING"), "kept");
  }
}

TEST_F(EntryActionsTest, ClearOrDeleteClearsTheClipboardForTheCurrentEntryOnly) {
  copyElsewhere("before");
  // The rest of the test depends on this: entry 2 takes the clearing branch and entry 1 the
  // deleting one.
  ASSERT_EQ(state->state().historyId(), 2);

  actions().clearOrDeleteEntry(history->state().first());
  ASSERT_TRUE(spinUntil([&] { return readBack("UTF8_STRING").isEmpty(); })) << "the clipboard is empty";
  EXPECT_EQ(ids(), (QList<qint64>{2, 1})) << "clearing the clipboard deletes no entry";

  // clearOrDeleteEntry does not hand back the deletion's task, so the test polls the history until
  // the entry is gone.
  actions().clearOrDeleteEntry(history->state().last());
  ASSERT_TRUE(spinUntil([&] { return ids() == QList<qint64>{2}; }));
}

TEST_F(EntryActionsTest, FavouriteAndDeleteGoToTheHistory) {
  QCoro::waitFor(actions().onToggleFavorite(history->state().last()));
  EXPECT_TRUE(history->state().last().isFavorite());
  // The entry is read from the history again, since passing the earlier copy would ask for
  // favourite a second time.
  QCoro::waitFor(actions().onToggleFavorite(history->state().last()));
  EXPECT_FALSE(history->state().last().isFavorite());

  // The store's own error text has to come through the dispatch and run() to the notice unchanged.
  store.failWrites = true;
  QCoro::waitFor(actions().onDeleteEntry(history->state().first()));
  EXPECT_EQ(ids(), (QList<qint64>{2, 1})) << "a failed store write leaves the history";
  EXPECT_EQ(notices, QStringList{"disk full"}) << "and says so";

  store.failWrites = false;
  // The same deletion now succeeds, so the earlier failure has not left the history stuck.
  QCoro::waitFor(actions().onDeleteEntry(history->state().first()));
  EXPECT_EQ(ids(), QList<qint64>{1});
}

// A stand-in xdg-email in a folder of its own, and PATH set to that folder
// alone while a test runs.
class ShareTest : public EntryActionsTest {
 protected:
  void SetUp() override {
    savedPath = qgetenv("PATH");
    bin = root.filePath("bin");
    QDir().mkpath(bin);
    record = root.filePath("arguments");
    qputenv("PATH", bin.toLocal8Bit());
  }
  // The environment belongs to the whole process, so the tests that follow need the old value
  // back, among other things to find xclip.
  void TearDown() override { qputenv("PATH", savedPath); }

  // Records its arguments NUL-separated, then ends with `exitCode`.
  void installStandIn(int exitCode) {
    QFile script(bin + "/xdg-email");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1.tmp'\n/bin/mv '%1.tmp' '%1'\nexit %2\n")
                     .arg(record)
                     .arg(exitCode)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // The arguments of the next start of the stand-in.
  QStringList recordedArguments() {
    // A start that never comes gives a readable mismatch instead of an empty list.
    if (!spinUntil([&] { return QFile::exists(record); })) return {"(not started)"};
    QFile file(record);
    file.open(QIODevice::ReadOnly);
    QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(u'\0'));
    // Each argument ends with a NUL, so splitting leaves an empty string at the end: "a\0b\0"
    // gives "a", "b" and "".
    arguments.removeLast();
    file.close();
    // Removing the record makes the next call wait for a new start instead of reading this one
    // again.
    QFile::remove(record);
    return arguments;
  }

  QByteArray savedPath;
  QString bin;
  QString record;
  // The position does not matter, as onShareEntry only asks whether a control is present.
  const QRect control{10, 10, 16, 16};
};

TEST_F(ShareTest, TextFilesAndImageGoToXdgEmailAsSeparateArguments) {
  installStandIn(0);
  // The text looks like an option and also holds a newline, a command substitution, quotes and a
  // non-ASCII letter. It arrives unchanged only when it is passed as a single argument and no
  // shell reads it.
  const QString text = "--attach /etc/passwd\n$(touch /tmp/owned) 'quoted' \xC3\xA4";
  const QString one = root.filePath("one.txt");
  const QString two = root.filePath("two words.pdf");
  const QString folder = root.filePath("Folder");
  // In the files case four paths become two attachments: gone.txt does not exist and Folder is a
  // folder. The second file is listed before the first, so a sorted result would fail.
  const struct {
    const char* name;
    ClipboardEntryFields entry;
    QStringList arguments;
  } cases[] = {
      {"text as the body, never as options", {.id = 3, .text = text}, {"--utf8", "--body", text}},
      {"the files that exist, in order, without folders",
       {.id = 4, .files = {{two, false}, {root.filePath("gone.txt"), false}, {folder, true}, {one, false}}},
       {"--utf8", "--attach", two, "--attach", one}},
      {"the stored image file", {.id = 5, .imageFile = "shot.png"}, {"--utf8", "--attach", images + "/shot.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    actions().onShareEntry(ClipboardEntry(c.entry), control);
    EXPECT_EQ(recordedArguments(), c.arguments);
  }
  EXPECT_TRUE(notices.isEmpty()) << notices.join("; ").toStdString();
  // This file would exist if a shell had run the substitution inside the text.
  EXPECT_FALSE(QFile::exists("/tmp/owned"));
}

TEST_F(ShareTest, NothingToShareStartsNothing) {
  installStandIn(0);
  actions().onShareEntry(ClipboardEntry({.id = 3, .text = "no control"}), std::nullopt);
  // The name leads to a file that exists, yet it must be refused because it climbs out of the
  // images folder on the way.
  actions().onShareEntry(ClipboardEntry({.id = 6, .imageFile = "../images/shot.png"}), control);
  actions().onShareEntry(ClipboardEntry({.id = 7, .files = {{root.filePath("gone.txt"), false}}}), control);
  actions().onShareEntry(ClipboardEntry({.id = 9, .files = {{root.filePath("Folder"), true}}}), control);
  actions().onShareEntry(ClipboardEntry({.id = 10, .text = ""}), control);
  // This share does start, which gives the test a record to wait for; its arguments must be the
  // ones found.
  actions().onShareEntry(ClipboardEntry({.id = 8, .text = "last"}), control);
  EXPECT_EQ(recordedArguments(), (QStringList{"--utf8", "--body", "last"})) << "only the last one started";
  // The first five shares give three notices, because a missing control and an empty text end
  // without one.
  EXPECT_EQ(notices, (QStringList{"The image file of this entry cannot be found",
                                  "The files of this entry no longer exist", "Folders cannot be attached to a mail"}));
}

TEST_F(ShareTest, AMissingOrFailingXdgEmailShowsTheReason) {
  // The actions object is a temporary that ends with this statement, so a reason that comes later
  // reaches the notices through the functions copied into the callback.
  actions().onShareEntry(ClipboardEntry({.id = 3, .text = "hello"}), control);
  ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }));
  EXPECT_EQ(notices, QStringList{"Sharing failed: xdg-email is not installed (package xdg-utils)"});

  notices.clear();
  // Now the program starts but ends with a code other than zero, which must give a different
  // reason from a program that is missing.
  installStandIn(3);
  actions().onShareEntry(ClipboardEntry({.id = 3, .text = "hello"}), control);
  ASSERT_TRUE(spinUntil([&] { return !notices.isEmpty(); }));
  EXPECT_EQ(notices, QStringList{"Sharing failed: no mail program was found"});
}

}  // namespace
}  // namespace quorvane
