/*
 * Exercises the choice of entry, the paste flows and the MIME data of entries. The fixture joins
 * the real history, capture, clipboard state and PasteFlow to a clipboard in memory, with a
 * handler on the other end of the channel standing in for the runner. That handler notes the
 * method names it receives and, at the moment of a paste, the clipboard's text, so the expected
 * lists show both what was pasted and that it was written first. A test fills the store, calls
 * build(), and only then copies or pastes.
 */
#include "clipboard/paste_flow.h"
#include "clipboard/clipboard_writer.h"
#include "clipboard/history_capture.h"
#include "history/content_hash.h"
#include "history/testing/memory_history_store.h"
#include "platform/logging.h"
#include "platform/testing/qt_test_environment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>

namespace quorvane {
namespace {

// Registered during static initialization, so it is in place before the tests run.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QGuiApplication>("paste_flow_test"));

// An entry as capture makes it, with the content hash of its text.
ClipboardEntry entry(qint64 id) {
  // The text is the id in digits, so a pasted "3" can be read as entry 3. Copying "3" later gives
  // the same hash, which is how capture recognizes the entry instead of adding another.
  const QString text = QString::number(id);
  return ClipboardEntry(
      {.id = id, .text = text, .hash = contentHash(text.toUtf8()), .timestamp = QDateTime::currentDateTime()});
}

// With the history 3, 2, 1 and current id 1, the pick wraps to 2 and not to 3: the first entry is
// passed over.
TEST(PickPreviousEntryTest, Table) {
  const QList<ClipboardEntry> two{entry(2), entry(1)};
  const QList<ClipboardEntry> three{entry(3), entry(2), entry(1)};
  const struct {
    const char* name;
    QList<ClipboardEntry> entries;
    std::optional<qint64> current;
    std::optional<qint64> picked;
  } cases[] = {
      {"empty history", {}, 1, std::nullopt},          {"one entry", {entry(5)}, 5, 5},
      {"clipboard holds the first of two", two, 2, 1}, {"clipboard holds the second of two", two, 1, 1},
      {"no current id", three, std::nullopt, 2},       {"current id not in the list", three, 99, 2},
      {"current in the middle", three, 2, 1},          {"current is the last", three, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ClipboardEntry> picked = pickPreviousEntry(c.entries, c.current);
    // Compares optional ids, so the row that expects no entry needs no separate check.
    EXPECT_EQ(picked ? std::optional<qint64>(picked->id()) : std::nullopt, c.picked);
  }
}

// A clipboard in memory: what is written can be read back.
class MemoryClipboard : public SystemClipboard {
 public:
  // Starts as an empty object and not as null, so the reading methods need no check.
  std::unique_ptr<QMimeData> held = std::make_unique<QMimeData>();
  bool refuseWrites = false;

  std::optional<QStringList> formats() override { return held->formats(); }
  QByteArray data(const QString& mime) override { return held->data(mime); }
  QString text() override { return held->text(); }
  QString html() override { return held->html(); }
  bool write(std::unique_ptr<QMimeData> data) override {
    // Returns before `held` is touched: a refused write leaves the earlier content, and the
    // pointer to it, as they were.
    if (refuseWrites) return false;
    held = std::move(data);
    return true;
  }
};

// A dialog the test answers when it likes.
struct PendingDialog {
  int shown = 0;
  std::coroutine_handle<> waiting;
  bool answer = false;

  // Awaiters are copied by the task's promise: the copy points here.
  struct Awaiter {
    PendingDialog* dialog;
    // Always suspends, even if an answer is already set, so the dialog stays open until close() is
    // called.
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) { dialog->waiting = h; }
    bool await_resume() const { return dialog->answer; }
  };

  void close(bool openSettings) {
    answer = openSettings;
    // The handle is cleared before resuming, because the resumed coroutine may reach another
    // dialog and store a new one. A close() with nothing waiting does nothing but set the answer.
    auto h = std::exchange(waiting, {});
    if (h) h.resume();
  }
};

// The application side of paste with the runner answering on a real channel.
class PasteFlowTest : public ::testing::Test {
 protected:
  PasteFlowTest() {
    store.folder = images.path();
    runner.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodResult> {
      runnerCalls << call.method;
      // A set accessibilityReply replaces the plain true or false, which lets a test send an error
      // or "not implemented".
      if (call.method == "hasAccessibilityPermission")
        co_return accessibilityReply ? *accessibilityReply : MethodResult::success(accessibility);
      // Reads the clipboard when the request arrives, so a paste sent before its write would show
      // up as the old text.
      if (call.method == "simulatePaste") pasted << clipboard.held->text();
      co_return MethodResult::success(true);
    });
  }

  // Kept out of the constructor so that a test can fill store.stored first. Calling it again gives
  // a new flow with no sequence remembered, while `pasted`, `notices` and the clipboard keep their
  // content.
  void build() {
    history = std::make_unique<HistoryNotifier>(store);
    capture = std::make_unique<HistoryCapture>(
        HistoryCapture::Services{.history = history.get(),
                                 .nextEntryId = [this]() -> Result<qint64> { return ++lastId; },
                                 .imagesFolder = images.path()});
    clipboardState = std::make_unique<ClipboardStateNotifier>(
        clipboard, nullptr, [this](ClipboardState s, std::optional<QString> app) {
          return capture->addClipboardStateToHistory(std::move(s), std::move(app));
        });
    // No settings function is given, so writes use a default SettingsState.
    flow = std::make_unique<PasteFlow>(
        PasteFlow::Services{.channel = &app,
                            .clipboard = &clipboard,
                            .history = history.get(),
                            .clipboardState = clipboardState.get(),
                            .imagesFolder = images.path(),
                            .mounted = [this] { return mounted; },
                            .showWindow = [this] { ++windowShown; },
                            .showAccessibilityDialog = [this]() -> QCoro::Task<bool> {
                              ++dialog.shown;
                              // Thrown inside the coroutine, so the exception travels in the task
                              // and comes out at the flow's co_await. The counter is raised before
                              // it, so failed dialogs are counted too.
                              if (dialogFails) throw std::runtime_error("no window to show it in");
                              PendingDialog::Awaiter answer{&dialog};
                              const bool openSettings = co_await answer;
                              co_return openSettings;
                            },
                            .showNotice = [this](const QString& text) { notices << text; }});
  }

  // Copies text as another application would: the clipboard changes, the
  // change is captured.
  void copy(const QString& text) {
    // Goes through the same write() as the flow, so refuseWrites must be off for a copy to take
    // effect.
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    clipboard.write(std::move(data));
    captureChange();
  }
  // Waits until the dispatch has finished, so the history and the clipboard state are up to date
  // on return.
  void captureChange() { QCoro::waitFor(clipboardState->dispatch({})); }

  // One press of the paste-sequentially hot key, with the capture of the
  // clipboard change it makes.
  void pressPasteSequentially() {
    const auto before = clipboard.held.get();
    QCoro::waitFor(flow->pasteSequentially());
    // The press that starts a walk pastes what is already there and writes nothing, so there is no
    // change to capture. A write brings in a new object while the old one is still alive, so the
    // two addresses differ.
    if (clipboard.held.get() != before) captureChange();
  }

  QTemporaryDir images;
  InProcessMessenger messenger;
  MethodChannel app{kNativeChannelName, messenger.applicationEnd()};
  MethodChannel runner{kNativeChannelName, messenger.runnerEnd()};
  bool accessibility = true;
  bool dialogFails = false;
  std::optional<MethodResult> accessibilityReply;
  QStringList runnerCalls;
  QStringList pasted;
  MemoryClipboard clipboard;
  MemoryHistoryStore store;
  // New entries get ids from 101 on, clear of the small ids that the tests give their own entries.
  qint64 lastId = 100;
  std::unique_ptr<HistoryNotifier> history;
  std::unique_ptr<HistoryCapture> capture;
  std::unique_ptr<ClipboardStateNotifier> clipboardState;
  // Declared after the channel, the clipboard, the history and the clipboard state it points to,
  // and so destroyed before them.
  std::unique_ptr<PasteFlow> flow;
  bool mounted = true;
  int windowShown = 0;
  PendingDialog dialog;
  QStringList notices;
};

TEST_F(PasteFlowTest, PasteSequentiallyWalksTheHistoryAndWraps) {
  store.stored = {entry(3), entry(2), entry(1)};
  build();
  copy("new");
  // The first press pastes "new" as it is. Each later write moves its entry to the top: after 3, 2
  // and 1 the order is 1, 2, 3, new. The entry noted after 1 was the one then at the top, 2, so
  // the fifth press pastes 2 again.
  for (int press = 0; press < 5; ++press) pressPasteSequentially();
  EXPECT_EQ(pasted, QStringList({"new", "3", "2", "1", "2"}));
  EXPECT_EQ(history->state().size(), 4) << "pasting moves entries, it never copies them";
}

TEST_F(PasteFlowTest, PasteSequentiallyRestartsWhenTheClipboardChangesAndStopsOnAnEmptyHistory) {
  store.stored = {entry(3), entry(2), entry(1)};
  build();
  copy("first");
  pressPasteSequentially();
  // Writes 3 and leaves 2 as the next entry, with the order 3, first, 2, 1.
  pressPasteSequentially();
  // Known content copied elsewhere moves to the top: the walk restarts with
  // it and goes on with the entry after it.
  copy("2");
  // The order is now 2, 3, first, 1. The hash differs from that of 3, so this press pastes the
  // copied "2" and notes 3 as the next.
  pressPasteSequentially();
  pressPasteSequentially();
  EXPECT_EQ(pasted, QStringList({"first", "3", "2", "3"}));

  store.stored = {};
  build();
  // With neither clipboard content nor entries, the walk returns before it writes or pastes.
  clipboard.held = std::make_unique<QMimeData>();
  pressPasteSequentially();
  EXPECT_EQ(pasted.size(), 4) << "nothing to paste";
}

TEST_F(PasteFlowTest, PastePreviousWritesThePickedEntryAndPastes) {
  store.stored = {entry(2), entry(1)};
  build();
  // The text has the hash of entry 2, so that entry becomes the current one and the pick is entry
  // 1.
  copy("2");  // the clipboard holds the first entry
  QCoro::waitFor(flow->pastePrevious());
  EXPECT_EQ(clipboard.held->text(), "1");
  EXPECT_EQ(pasted, QStringList({"1"}));
  // The flow asks its mounted function on each call, so the change takes effect without another
  // build().
  mounted = false;
  QCoro::waitFor(flow->pastePrevious());
  EXPECT_EQ(pasted.size(), 1) << "nothing once the application is gone";
}

// A write-back that fails leaves whatever was on the clipboard there: the
// paste must not send it in the entry's place.
TEST_F(PasteFlowTest, AFailedWriteBackPastesNothing) {
  store.stored = {entry(3), entry(2), entry(1)};
  build();
  copy("3");
  // The pick would be entry 2. If the flow pasted in spite of the refusal, "3" would appear in
  // `pasted`.
  clipboard.refuseWrites = true;
  QCoro::waitFor(flow->pastePrevious());
  EXPECT_TRUE(pasted.isEmpty()) << "paste previous";
  EXPECT_EQ(clipboard.held->text(), "3");

  clipboard.refuseWrites = false;
  copy("new");
  pressPasteSequentially();  // pastes what the clipboard holds: no write
  clipboard.refuseWrites = true;
  // Tries to write 3 and fails. The remembered hash is still that of "new", which the clipboard
  // still holds, so the next press continues the walk instead of starting again.
  pressPasteSequentially();
  EXPECT_EQ(pasted, QStringList({"new"})) << "paste sequentially";
  // The entry that could not be written is still the next one.
  clipboard.refuseWrites = false;
  pressPasteSequentially();
  EXPECT_EQ(pasted, QStringList({"new", "3"}));
  // One from paste previous and one from the sequential press; the presses that succeeded add
  // none.
  EXPECT_EQ(notices.size(), 2) << "each failed write is shown";
}

TEST_F(PasteFlowTest, WithoutPermissionTheDialogIsShownOnceAndNothingIsPasted) {
  accessibility = false;
  build();
  copy("x");
  // QCoro tasks start when they are called, not when they are awaited, so both pastes are under
  // way here and the first asks for permission first.
  auto first = flow->simulatePaste();
  auto second = flow->simulatePaste();
  QCoro::waitFor(second);
  EXPECT_EQ(dialog.shown, 1) << "the second paste finds the dialog open";
  // Both pastes show the window, since that happens before the flow looks for an open dialog.
  EXPECT_EQ(windowShown, 2);
  ASSERT_TRUE(dialog.waiting) << "the dialog is open";
  // Resumes the first paste, which then sends the request and opens the preferences but still does
  // not paste.
  dialog.close(true);  // the user chose to open the settings
  QCoro::waitFor(first);
  EXPECT_TRUE(pasted.isEmpty());
  EXPECT_EQ(runnerCalls, QStringList({"hasAccessibilityPermission", "hasAccessibilityPermission",
                                      "requestAccessibilityPermission", "openAccessibilityPrefs"}));

  runnerCalls.clear();
  // close() emptied the handle, so the loop below runs events until this third paste has opened
  // its own dialog.
  auto third = flow->simulatePaste();
  while (!dialog.waiting) QCoreApplication::processEvents();
  dialog.close(false);
  QCoro::waitFor(third);
  EXPECT_EQ(dialog.shown, 2) << "shown again once the first was closed";
  EXPECT_EQ(runnerCalls, QStringList({"hasAccessibilityPermission"})) << "declined: no request";
}

TEST_F(PasteFlowTest, ADialogThatFailsLeavesTheNextPasteFreeToAsk) {
  accessibility = false;
  build();
  copy("x");
  dialogFails = true;
  // waitFor returns normally because the flow catches the exception; it does not reach the caller
  // of simulatePaste.
  QCoro::waitFor(flow->simulatePaste());
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_TRUE(pasted.isEmpty());
  dialogFails = false;
  // Not waited for at once: this dialog stays open until close(), so waitFor here would never
  // return.
  auto next = flow->simulatePaste();
  while (!dialog.waiting) QCoreApplication::processEvents();
  EXPECT_EQ(dialog.shown, 2) << "the failed dialog does not count as open";
  dialog.close(false);
  QCoro::waitFor(next);
}

TEST_F(PasteFlowTest, AFailedPermissionCheckIsLoggedAndPastesNothing) {
  build();
  QStringList warnings;
  // The listener refers to the local `warnings`, so it is taken off again below before that list
  // goes out of scope.
  setRootListener([&](const LogRecord& r) {
    if (r.level == LogLevel::Warning) warnings << r.loggerName + ": " + r.message;
  });
  // Neither reply is a success, and both must count as a failed check. Were they read as "no
  // permission", the dialog would be shown.
  for (const MethodResult& reply : {MethodResult::error("broken"), MethodResult::notImplemented()}) {
    accessibilityReply = reply;
    QCoro::waitFor(flow->simulatePaste());
  }
  setRootListener({});
  EXPECT_TRUE(pasted.isEmpty());
  EXPECT_EQ(dialog.shown, 0);
  EXPECT_EQ(warnings, QStringList({"HotkeyHelper: Failed to check accessibility permission",
                                   "HotkeyHelper: Failed to check accessibility permission"}));
}

TEST_F(PasteFlowTest, AWriteThatFailsIsShownAsANoticeWhileMounted) {
  build();
  // Names a file that was never created, so the write fails although the clipboard accepts writes.
  const ClipboardEntry missingImage(
      {.id = 1, .imageFile = "gone.png", .hash = 1, .timestamp = QDateTime::currentDateTime()});
  QCoro::waitFor(flow->writeEntryToClipboard(missingImage));
  ASSERT_EQ(notices.size(), 1);
  // The second way to fail: the entry is plain text, but the clipboard turns it down.
  clipboard.refuseWrites = true;
  QCoro::waitFor(flow->writeEntryToClipboard(entry(5)));
  EXPECT_EQ(notices.size(), 2);
  // The write fails again, but the notice is held back and the count stays at 2.
  mounted = false;
  QCoro::waitFor(flow->writeEntryToClipboard(entry(5)));
  EXPECT_EQ(notices.size(), 2);
}

TEST(EntryMimeDataTest, EachKindInTheFormItWasCaptured) {
  QTemporaryDir images;
  for (const char* name : {"a.png", "b.tif", "c.TIFF", "d.webp", "e.bmp", "f.ico", "g.heic", "h.jpeg", "i"}) {
    QFile f(images.filePath(name));
    f.open(QIODevice::WriteOnly);
    // Each file holds its own name and no real image data. Matching bytes therefore prove that the
    // right file was read and passed on without decoding.
    f.write(QByteArray("bytes of ") + name);
  }
  const QDateTime t = QDateTime::currentDateTime();
  // "c.TIFF" shows that case does not matter. "b.tif" and "i" have no recognized extension and so
  // are offered as JPEG.
  const struct {
    const char* image;
    const char* mime;
  } images_[] = {{"a.png", "image/png"},   {"b.tif", "image/jpeg"},  {"c.TIFF", "image/tiff"},
                 {"d.webp", "image/webp"}, {"e.bmp", "image/bmp"},   {"f.ico", "image/vnd.microsoft.icon"},
                 {"g.heic", "image/heic"}, {"h.jpeg", "image/jpeg"}, {"i", "image/jpeg"}};
  for (const auto& c : images_) {
    SCOPED_TRACE(c.image);
    Result<std::unique_ptr<QMimeData>> m =
        mimeDataForEntry(ClipboardEntry({.id = 1, .imageFile = c.image, .timestamp = t}), false, images.path());
    ASSERT_TRUE(m.ok());
    // The whole list is compared, so an extra format beside the image would fail as well.
    EXPECT_EQ((*m)->formats(), QStringList({c.mime}));
    EXPECT_EQ((*m)->data(c.mime), QByteArray("bytes of ") + c.image);
  }
  const ClipboardEntry rich({.id = 2, .text = "t", .html = "<b>t</b>", .timestamp = t});
  // The same entry gives HTML only when the flag is true; without it the HTML is left out although
  // the entry has it.
  EXPECT_FALSE(mimeDataForEntry(rich, false, images.path()).value()->hasHtml());
  EXPECT_EQ(mimeDataForEntry(rich, true, images.path()).value()->html(), "<b>t</b>");
  // None of these names leads to an image file in the folder, so each must give an error. Its
  // message may not be empty, because the flow shows it to the user as the notice.
  for (const char* bad : {"../outside.png", "gone.png", ""}) {
    SCOPED_TRACE(bad);
    Result<std::unique_ptr<QMimeData>> m =
        mimeDataForEntry(ClipboardEntry({.id = 3, .imageFile = QString(bad), .timestamp = t}), false, images.path());
    ASSERT_FALSE(m.ok());
    EXPECT_FALSE(m.error().message.isEmpty());
  }
}

}  // namespace
}  // namespace quorvane
