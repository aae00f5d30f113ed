// Capture and write-back against the real CLIPBOARD selection of a private X
// server. The clipboard's owner is always another process: xclip, or
// qv_clipboard_owner offering several targets at once.

#include "clipboard/clipboard_state_notifier.h"
#include "clipboard/clipboard_writer.h"
#include "clipboard/history_capture.h"
#include "clipboard/testing/clipboard_owner_process.h"
#include "history/content_hash.h"
#include "history/testing/memory_history_store.h"
#include "platform/clipboard_watcher.h"
#include "platform/logging.h"
#include "platform/system_clipboard.h"
#include "platform/testing/qt_test_environment.h"
#include "platform/testing/run_program.h"
#include "platform/testing/spin_until.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace quorvane {
namespace {

const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QApplication>("clipboard_capture_test"));

QByteArray readBack(const QString& target) {
  return runProgram("xclip", {"-o", "-selection", "clipboard", "-t", target});
}

QByteArray encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  image.save(&out, format);
  return bytes;
}

QByteArray picture(QColor color) {
  QImage image(24, 12, QImage::Format_RGB32);
  image.fill(color);
  return encode(image, "PNG");
}

class ClipboardCaptureTest : public ::testing::Test {
 protected:
  ClipboardCaptureTest() {
    setRootListener([this](const LogRecord& r) { log << r; });
    QObject::connect(&watcher, &ClipboardWatcher::changed, &watcher, [this] {
      ++changes;
      QCoro::connect(notifier.dispatch({}), &watcher, [this] { ++handled; });
    });
  }
  ~ClipboardCaptureTest() override {
    setRootListener({});
    setRootLevel(LogLevel::Info);
  }

  // Lets `copy` change the clipboard, then waits until that change has been
  // handled. The server reports an owner change more than once (the new
  // owner, then the old owner's window going away), so both before and after
  // the copy the reports are let settle.
  void capture(const std::function<void()>& copy) {
    settle();
    const int before = changes;
    copy();
    ASSERT_TRUE(spinUntil([&] { return changes > before && handled == changes; })) << "no clipboard change seen";
    settle();
  }

  void settle() {
    int seen = -1;
    while (seen != changes || handled != changes) {
      seen = changes;
      spinUntil([] { return false; }, 150);
    }
  }

  QStringList messages(LogLevel level) const {
    QStringList out;
    for (const LogRecord& r : log)
      if (r.level == level) out << r.message;
    return out;
  }

  QTemporaryDir root;
  QString images = root.filePath("images");
  MemoryHistoryStore store{images};
  HistoryNotifier history{store};
  SettingsState settings;
  qint64 lastId = 0;
  HistoryCapture historyCapture{{.history = &history,
                                 .settings = [this] { return settings; },
                                 .nextEntryId = [this]() -> Result<qint64> { return ++lastId; },
                                 .imagesFolder = images}};
  QtSystemClipboard clipboard;
  ClipboardStateNotifier notifier{clipboard,
                                  []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("QvFront"); },
                                  [this](ClipboardState s, std::optional<QString> app) {
                                    return historyCapture.addClipboardStateToHistory(std::move(s), std::move(app));
                                  }};
  QtClipboardWatcher watcher;
  int changes = 0;
  int handled = 0;
  QList<LogRecord> log;
};

struct CaptureCase {
  const char* name;
  std::map<QString, QByteArray> targets;
  QStringList options;
  ClipboardState::Fields expected;
  const char* warning;  // the start of a warning that must be logged, or nullptr
};

TEST_F(ClipboardCaptureTest, ReadsWhatAnotherApplicationCopied) {
  settings.preserveFormatting = true;
  const QByteArray png = picture(Qt::darkCyan);
  const QByteArray icon = picture(Qt::magenta);
  const CaptureCase cases[] = {
      {"plain text", {{"UTF8_STRING", "plain words"}}, {}, {.text = "plain words"}, nullptr},
      {"text with HTML",
       {{"UTF8_STRING", "hello"}, {"text/html", "<b>hello</b>"}},
       {},
       {.text = "hello", .html = "<b>hello</b>"},
       nullptr},
      {"a PNG", {{"image/png", png}}, {}, {.image = png, .imageFormat = ImageFormat::png}, nullptr},
      {"PNG first among several image formats",
       {{"image/bmp", encode(QImage(2, 2, QImage::Format_RGB32), "BMP")}, {"image/png", png}},
       {},
       {.image = png, .imageFormat = ImageFormat::png},
       nullptr},
      {"a file list with an icon: files win",
       {{"text/uri-list", "file:///home/me/a.txt\r\nfile:///home/me/My%20Folder/\r\n"}, {"image/png", icon}},
       {},
       {.files = {"/home/me/a.txt", "/home/me/My Folder/"}},
       nullptr},
      {"a web link",
       {{"text/uri-list", "https://example.com/page\r\n"}, {"UTF8_STRING", "https://example.com/page"}},
       {},
       {.text = "https://example.com/page"},
       "Failed to parse URI: "},
      {"a file URI of another host among local ones",
       {{"text/uri-list", "file://server/etc/passwd\r\nfile:///tmp/mine\r\n"}},
       {},
       {.files = {"/tmp/mine"}},
       "Failed to parse URI: "},
      {"an image that is there only at the second read",
       {{"image/png", png}},
       {"--refuse-first", "image/png"},
       {.image = png, .imageFormat = ImageFormat::png},
       "Failed to read clipboard: "},
      {"an image that no decoder reads",
       {{"image/png", "\x89PNG but no picture"}, {"UTF8_STRING", "alt text"}},
       {},
       {.text = "alt text"},
       "Failed to read clipboard image: "},
  };
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    std::unique_ptr<ClipboardOwner> owner;
    capture([&] { owner = std::make_unique<ClipboardOwner>(c.targets, c.options); });
    ASSERT_TRUE(owner->owns());
    const ClipboardState& state = notifier.state();
    EXPECT_EQ(state.text(), c.expected.text);
    EXPECT_EQ(state.html(), c.expected.html);
    EXPECT_EQ(state.image(), c.expected.image);
    EXPECT_EQ(state.imageFormat(), c.expected.imageFormat);
    EXPECT_EQ(state.files(), c.expected.files);
    ASSERT_TRUE(state.historyId().has_value());
    const ClipboardEntry& entry = history.state().first();
    EXPECT_EQ(entry.id(), *state.historyId());
    EXPECT_EQ(entry.appName(), "QvFront");
    if (c.expected.image) {
      QFile stored(images + "/" + entry.imageFile().value_or(""));
      ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
      EXPECT_EQ(stored.readAll(), *c.expected.image);
    }
    const QStringList warnings = messages(LogLevel::Warning);
    if (c.warning) {
      EXPECT_TRUE(!warnings.isEmpty() && warnings.first().startsWith(c.warning)) << warnings.join("\n").toStdString();
    } else {
      EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }
  }
}

TEST_F(ClipboardCaptureTest, TheSameContentAgainChangesNothingUnlessForced) {
  capture([] { runProgram("xclip", {"-selection", "clipboard", "-i"}, "twice"); });
  ASSERT_EQ(notifier.state().text(), "twice");
  const qint64 firstId = *notifier.state().historyId();
  ASSERT_EQ(history.state().size(), 1);

  log.clear();
  capture([] { runProgram("xclip", {"-selection", "clipboard", "-i"}, "twice"); });
  EXPECT_EQ(notifier.state().historyId(), firstId) << "the state stays as it was";
  EXPECT_EQ(lastId, firstId) << "nothing went to the history";
  EXPECT_TRUE(messages(LogLevel::Info).isEmpty());

  QCoro::waitFor(notifier.dispatch({.force = true}));
  ASSERT_EQ(history.state().size(), 1) << "a re-add moves the entry, it does not copy it";
  EXPECT_GT(history.state().first().id(), firstId);
  EXPECT_EQ(notifier.state().historyId(), history.state().first().id());
}

TEST_F(ClipboardCaptureTest, TheLogShowsKindsAndSizesButNoContentAtTheDefaultLevel) {
  capture([] { runProgram("xclip", {"-selection", "clipboard", "-i"}, "hunter2-is-my-password"); });
  QStringList all;
  for (const LogRecord& r : log) all << r.message;
  EXPECT_TRUE(
      all.contains("Clipboard state: ClipboardState(text: 22 chars, html: null, image: null, imageFormat: "
                   "null, files: 0)"))
      << all.join("\n").toStdString();
  EXPECT_FALSE(all.join("\n").contains("hunter2"));

  setRootLevel(LogLevel::All);  // "-v"
  log.clear();
  capture([] { runProgram("xclip", {"-selection", "clipboard", "-i"}, "verbose-shows-this"); });
  EXPECT_TRUE(messages(LogLevel::Fine).join("\n").contains("ClipboardState(text: verbose-shows-this"));
}

TEST_F(ClipboardCaptureTest, WriteBackGivesTheCapturedBytesAndNoDuplicate) {
  settings.preserveFormatting = true;
  QDir().mkpath(images);
  const QByteArray png = picture(Qt::darkGreen);
  const QByteArray gif = encode(QImage(5, 5, QImage::Format_Indexed8), "GIF");
  for (const auto& [name, bytes] : {std::pair{"shot.png", png}, std::pair{"anim.gif", gif}}) {
    QFile f(images + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  }
  const QDateTime t = QDateTime::currentDateTime();
  const struct {
    const char* name;
    ClipboardEntryFields entry;
    QList<std::pair<QString, QByteArray>> readBack;
    QStringList absentTargets;
  } cases[] = {
      {"text",
       {.id = 100, .text = "written back", .hash = 1, .timestamp = t},
       {{"UTF8_STRING", "written back"}},
       {"text/html"}},
      {"text with HTML",
       {.id = 101, .text = "rich", .html = "<i>rich</i>", .hash = 2, .timestamp = t},
       {{"UTF8_STRING", "rich"}, {"text/html", "<i>rich</i>"}},
       {}},
      {"a PNG", {.id = 102, .imageFile = "shot.png", .hash = 3, .timestamp = t}, {{"image/png", png}}, {"image/jpeg"}},
      {"a GIF", {.id = 103, .imageFile = "anim.gif", .hash = 4, .timestamp = t}, {{"image/gif", gif}}, {}},
      {"files",
       {.id = 104, .files = {{"/home/me/a b.txt", false}, {"/home/me/dir", true}}, .hash = 5, .timestamp = t},
       {{"text/uri-list", "file:///home/me/a%20b.txt\r\nfile:///home/me/dir\r\n"},
        {"x-special/gnome-copied-files", "copy\nfile:///home/me/a%20b.txt\nfile:///home/me/dir"}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipboardEntry entry(c.entry);
    capture([&] { ASSERT_TRUE(writeEntry(clipboard, entry, settings.preserveFormatting, images).ok()); });
    for (const auto& [target, bytes] : c.readBack) EXPECT_EQ(readBack(target), bytes) << target.toStdString();
    const QString targets = QString::fromUtf8(readBack("TARGETS"));
    for (const QString& absent : c.absentTargets) EXPECT_FALSE(targets.contains(absent)) << targets.toStdString();
  }

  // Copy in another application, write its entry back: the history keeps one
  // entry for it, moved to the top.
  capture([] { runProgram("xclip", {"-selection", "clipboard", "-i"}, "from elsewhere"); });
  const qsizetype size = history.state().size();
  const ClipboardEntry captured = history.state().first();
  capture([] { runProgram("xclip", {"-selection", "clipboard", "-i"}, "something else"); });
  capture([&] { ASSERT_TRUE(writeEntry(clipboard, captured, true, images).ok()); });
  EXPECT_EQ(history.state().size(), size + 1) << "only \"something else\" was added";
  EXPECT_EQ(history.state().first().text(), "from elsewhere");
  EXPECT_EQ(history.state().first().hash(), captured.hash());
  EXPECT_EQ(readBack("UTF8_STRING"), "from elsewhere");
}

TEST_F(ClipboardCaptureTest, WithFormattingOffTheHtmlStaysBehind) {
  const ClipboardEntry entry(
      {.id = 7, .text = "plain", .html = "<b>plain</b>", .hash = 7, .timestamp = QDateTime::currentDateTime()});
  capture([&] { ASSERT_TRUE(writeEntry(clipboard, entry, false, images).ok()); });
  EXPECT_EQ(readBack("UTF8_STRING"), "plain");
  EXPECT_FALSE(readBack("TARGETS").contains("text/html"));
}

}  // namespace
}  // namespace quorvane
