#include "clipboard/clipboard_state.h"
#include "clipboard/clipboard_snapshot.h"
#include "clipboard/clipboard_state_notifier.h"
#include "clipboard/file_uri.h"
#include "clipboard/image_format.h"
#include "clipboard/image_store.h"
#include "platform/logging.h"
#include "platform/system_clipboard.h"
#include "platform/testing/manual_clock.h"
#include "platform/testing/qt_test_environment.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

namespace quorvane {
namespace {

const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QGuiApplication>("clipboard_state_test"));

TEST(ClipboardStateTest, EmptinessAndSameContent) {
  EXPECT_TRUE(ClipboardState().isEmpty());
  EXPECT_TRUE(ClipboardState({.imageFormat = ImageFormat::png, .historyId = 4}).isEmpty());
  EXPECT_FALSE(ClipboardState({.html = "<b>x</b>"}).isEmpty());
  EXPECT_FALSE(ClipboardState({.files = {"/tmp/a"}}).isEmpty());

  const ClipboardState a(
      {.text = "a", .image = QByteArray("\x89PNG"), .imageFormat = ImageFormat::png, .historyId = 1});
  EXPECT_TRUE(
      a.hasSameContent(ClipboardState({.text = "a", .image = QByteArray("\x89PNG"), .imageFormat = ImageFormat::gif})));
  EXPECT_FALSE(a.hasSameContent(ClipboardState({.text = "a", .image = QByteArray("\x89PNH")})));
  EXPECT_FALSE(ClipboardState({.files = {"/a", "/b"}}).hasSameContent(ClipboardState({.files = {"/b", "/a"}})));
  EXPECT_EQ(a.withHistoryId(9).historyId(), 9);
  EXPECT_EQ(a.withHistoryId(std::nullopt).historyId(), std::nullopt);
  EXPECT_EQ(a.toMap().value("__class__"), "ClipboardState");
}

TEST(ClipboardStateTest, FullTextFormAndTheSummaryThatHoldsNoContent) {
  const ClipboardState secret({.text = "hunter2 is my password",
                               .html = QString(2000, 'h'),
                               .image = QByteArray(3 * 1048576 / 2, 'i'),
                               .imageFormat = ImageFormat::jpeg,
                               .files = {"/home/me/Private Letter.odt", "/home/me/Taxes/"}});
  EXPECT_EQ(secret.toString(),
            "ClipboardState(text: hunter2 is my password, html: 2 KB, image: 1.5 MB, imageFormat: jpg, files: "
            "[/home/me/Private Letter.odt, /home/me/Taxes/])");
  const QString summary = secret.toLogSummary();
  EXPECT_EQ(summary, "ClipboardState(text: 22 chars, html: 2 KB, image: 1.5 MB, imageFormat: jpg, files: 2)");
  EXPECT_FALSE(summary.contains("hunter2"));
  EXPECT_FALSE(summary.contains("Private"));
  EXPECT_EQ(ClipboardState().toString(),
            "ClipboardState(text: null, html: null, image: null, imageFormat: null, files: [])");
  EXPECT_EQ(ClipboardState({.text = QString(100, 'q')}).toString().count('q'), 64);
  // Sizes read as everywhere else in the program (one table of them in the
  // history's tests).
  EXPECT_TRUE(ClipboardState({.html = QString(1'048'575, 'h')}).toLogSummary().contains("html: 1024 KB"));
}

TEST(ClipboardStateTest, OnlyLocalFileUrisBecomePaths) {
  const struct {
    const char* uri;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"file:///home/me/a.txt", "/home/me/a.txt"},
      {"file:///home/me/My%20Files/r%C3%A9sum%C3%A9.pdf", "/home/me/My Files/résumé.pdf"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"FILE:///tmp/upper", "/tmp/upper"},
      {"file:/tmp/one-slash", "/tmp/one-slash"},
      {"file:///home/me/folder/", "/home/me/folder/"},
      {"https://example.com/page", nullptr},
      {"http://localhost/file", nullptr},
      {"file://fileserver/share/x", nullptr},
      {"file:relative/path", nullptr},
      {"file:///tmp/a%00b", nullptr},
      {"file:///tmp/x?query=1", nullptr},
      {"file:///tmp/x#frag", nullptr},
      {"javascript:alert(1)", nullptr},
      {"", nullptr},
      {"file://[bad", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const Result<QString> parsed = filePathFromUri(QString::fromUtf8(c.uri));
    if (c.path) {
      ASSERT_TRUE(parsed.ok()) << parsed.error().message.toStdString();
      EXPECT_EQ(*parsed, QString::fromUtf8(c.path));
    } else {
      ASSERT_FALSE(parsed.ok());
      EXPECT_FALSE(parsed.error().message.isEmpty()) << "the reason is named";
    }
  }
  EXPECT_EQ(urisFromUriList("# a comment\r\nfile:///a\r\n\r\nfile:///b\n  file:///c  \r\n"),
            QStringList({"file:///a", "file:///b", "file:///c"}));
  EXPECT_EQ(ClipboardState({.files = {"/tmp/a b", "/tmp/é"}}).fileUris(),
            QStringList({"file:///tmp/a%20b", "file:///tmp/%C3%A9"}));
}

TEST(ClipboardStateTest, ImageFormatsExtensionsAndReadOrder) {
  EXPECT_EQ(imageFormatsInReadOrder().first(), ImageFormat::png);
  EXPECT_FALSE(imageFormatsInReadOrder().contains(ImageFormat::ico));
  EXPECT_EQ(imageFormatsInReadOrder().mid(1),
            QList<ImageFormat>({ImageFormat::tiff, ImageFormat::jpeg, ImageFormat::webp, ImageFormat::gif,
                                ImageFormat::heic, ImageFormat::heif, ImageFormat::bmp}));
  const std::pair<const char*, ImageFormat> byExtension[] = {
      {"png", ImageFormat::png},   {"PNG", ImageFormat::png},   {"gif", ImageFormat::gif},
      {"tiff", ImageFormat::tiff}, {"tif", ImageFormat::jpeg},  {"webp", ImageFormat::webp},
      {"bmp", ImageFormat::bmp},   {"ico", ImageFormat::ico},   {"heic", ImageFormat::heic},
      {"heif", ImageFormat::heif}, {"jpeg", ImageFormat::jpeg}, {"", ImageFormat::jpeg}};
  for (const auto& [extension, format] : byExtension)
    EXPECT_EQ(imageFormatForExtension(extension), format) << extension;
  EXPECT_EQ(extensionOf(ImageFormat::jpeg), "jpg");
  EXPECT_EQ(mimeTypeOf(ImageFormat::png), "image/png");
}

TEST(ClipboardStateTest, ImageFileNames) {
  const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
  EXPECT_EQ(imageFileName(t, ImageFormat::png), "Quorvane_2026-03-04_05.06.07.png");
  EXPECT_EQ(imageFileName(t, ImageFormat::heic), "Quorvane_2026-03-04_05.06.07.heic");
  const struct {
    const char* name;
    int n;
    const char* numbered;
  } cases[] = {
      {"Quorvane_2026-03-04_05.06.07.png", 2, "Quorvane_2026-03-04_05.06.07-2.png"},
      {"Quorvane_2026-03-04_05.06.07-2.png", 3, "Quorvane_2026-03-04_05.06.07-3.png"},
      {"Shot.PNG", 2, "Shot-2.png"},
      {"noextension", 2, "noextension-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberedFileName(c.name, c.n), c.numbered) << c.name;
}

void appendChunk(QByteArray& png, const QByteArray& typeAndData) {
  char be[4];
  qToBigEndian(quint32(typeAndData.size() - 4), be);
  png.append(be, 4);
  png.append(typeAndData);
  qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()), typeAndData.size())), be);
  png.append(be, 4);
}

// A PNG that claims the given size: its header and the start of its data,
// without the pixels.
QByteArray pngHeader(quint32 width, quint32 height) {
  QByteArray ihdr("IHDR");
  char be[4];
  qToBigEndian(width, be);
  ihdr.append(be, 4);
  qToBigEndian(height, be);
  ihdr.append(be, 4);
  ihdr.append("\x08\x06\x00\x00\x00", 5);
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  appendChunk(png, ihdr);
  appendChunk(png, QByteArray("IDAT\x78\x9c", 6));
  return png;
}

TEST(ClipboardStateTest, ImageBytesAreCappedAndCheckedBeforeTheyAreKept) {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  image.save(&out, "PNG");
  EXPECT_TRUE(checkImageBytes(png, ImageFormat::png).isEmpty());

  const struct {
    const char* name;
    QByteArray bytes;
    ImageFormat format;
  } refused[] = {
      {"no image at all", QByteArray("this is text, not an image"), ImageFormat::png},
      {"truncated signature", png.left(5), ImageFormat::png},
      {"a header claiming 100000 x 100000 pixels", pngHeader(100000, 100000), ImageFormat::png},
      {"more bytes than the cap", QByteArray(kMaxClipboardImageBytes + 1, '\0'), ImageFormat::png},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(checkImageBytes(c.bytes, c.format).isEmpty());
  }
  EXPECT_TRUE(checkImageBytes(pngHeader(3840, 2160), ImageFormat::png).isEmpty()) << "4K is fine";
}

// A clipboard that another application owns and that answers only when the
// test lets it: `readable` false is an owner that hands nothing over.
class FlakyClipboard : public SystemClipboard {
 public:
  QString content;
  bool readable = true;
  int reads = 0;
  std::optional<QStringList> formats() override {
    ++reads;
    if (!readable) return std::nullopt;
    return QStringList{"text/plain"};
  }
  QByteArray data(const QString&) override { return content.toUtf8(); }
  QString text() override { return content; }
  QString html() override { return {}; }
  bool write(std::unique_ptr<QMimeData>) override { return false; }
};

// The notifier over that clipboard, with its retries on a manual clock; the
// history is a list of the texts handed to it.
class ClipboardNotifierTest : public ::testing::Test {
 protected:
  ClipboardNotifierTest() {
    notifier.setClock(clock);
    setRootListener([this](const LogRecord& r) {
      if (r.level == LogLevel::Warning) warnings << r.message;
    });
  }
  ~ClipboardNotifierTest() override { setRootListener({}); }

  // Dispatches a change and turns the loop until nothing is left to do now.
  QCoro::Task<void> change() { return notifier.dispatch({.sourceApp = QStringLiteral("app")}); }
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  ManualClock clock;
  FlakyClipboard clipboard;
  QStringList added;
  qint64 lastId = 0;
  ClipboardStateNotifier notifier{
      clipboard, nullptr, [this](ClipboardState state, std::optional<QString>) -> QCoro::Task<std::optional<qint64>> {
        added << state.text().value_or(QString());
        co_return ++lastId;
      }};
  QStringList warnings;
};

// Nothing to read: read again 100, 200 and 400 ms after the read before,
// four reads in all, each on the clock.
TEST_F(ClipboardNotifierTest, AnUnreadableClipboardIsReadAgainAfter100200And400Ms) {
  clipboard.content = "late";
  clipboard.readable = false;
  auto handled = change();
  settle();
  const struct {
    qint64 advance;
    int reads;
  } steps[] = {{0, 1}, {99, 1}, {1, 2}, {199, 2}, {1, 3}, {399, 3}};
  for (const auto& step : steps) {
    clock.advance(step.advance);
    settle();
    EXPECT_EQ(clipboard.reads, step.reads) << "at " << clock.nowMs() << " ms";
  }
  clipboard.readable = true;  // the owner answers the fourth read
  clock.advance(1);
  settle();
  EXPECT_EQ(clipboard.reads, 4);
  EXPECT_TRUE(handled.isReady());
  EXPECT_EQ(notifier.state().text(), "late");
  EXPECT_EQ(added, QStringList{"late"});
}

// Every read failing tells nothing about the content: the last good state
// stays, with its history id, instead of an empty one.
TEST_F(ClipboardNotifierTest, AllReadsFailingKeepTheLastGoodState) {
  clipboard.content = "good";
  QCoro::waitFor(change());
  ASSERT_EQ(notifier.state().text(), "good");
  const std::optional<qint64> id = notifier.state().historyId();
  ASSERT_TRUE(id);

  clipboard.readable = false;
  auto handled = change();
  settle();
  clock.advance(700);
  settle();
  ASSERT_TRUE(handled.isReady());
  EXPECT_EQ(clipboard.reads, 5);
  EXPECT_EQ(notifier.state().text(), "good");
  EXPECT_EQ(notifier.state().historyId(), id);
  EXPECT_EQ(added, QStringList{"good"});
  ASSERT_EQ(warnings.size(), 5) << "one a read, one for giving up";
  EXPECT_EQ(warnings.last(), "Failed to read clipboard after 4 tries; keeping the last state");
}

// A change reported while an earlier one still waits for its retries is
// handled after it, in order, never before or in between.
TEST_F(ClipboardNotifierTest, OverlappingChangesAreHandledInTheirOrder) {
  clipboard.content = "first";
  clipboard.readable = false;
  auto first = change();
  settle();
  auto second = change();
  settle();
  EXPECT_EQ(clipboard.reads, 1) << "the second waits for the first";
  clock.advance(100);
  settle();
  clipboard.readable = true;
  clock.advance(200);
  settle();
  ASSERT_TRUE(first.isReady());
  clipboard.content = "second";
  auto third = change();
  QCoro::waitFor(second);
  QCoro::waitFor(third);
  EXPECT_EQ(added, QStringList({"first", "second"})) << "the second read the same content and added nothing";
  EXPECT_EQ(notifier.state().text(), "second");
}

}  // namespace
}  // namespace quorvane
