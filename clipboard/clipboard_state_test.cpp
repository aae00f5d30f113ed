#include "clipboard/clipboard_snapshot.h"
#include "clipboard/clipboard_state.h"
#include "clipboard/file_uri.h"
#include "clipboard/image_format.h"
#include "clipboard/image_store.h"
#include "platform/testing/qt_test_environment.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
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

  const ClipboardState a({.text = "a", .image = QByteArray("\x89PNG"), .imageFormat = ImageFormat::png, .historyId = 1});
  EXPECT_TRUE(a.hasSameContent(ClipboardState({.text = "a", .image = QByteArray("\x89PNG"), .imageFormat = ImageFormat::gif})));
  EXPECT_FALSE(a.hasSameContent(ClipboardState({.text = "a", .image = QByteArray("\x89PNH")})));
  EXPECT_FALSE(ClipboardState({.files = {"/a", "/b"}}).hasSameContent(ClipboardState({.files = {"/b", "/a"}})));
  EXPECT_EQ(a.withHistoryId(9).historyId(), 9);
  EXPECT_EQ(a.withHistoryId(std::nullopt).historyId(), std::nullopt);
  EXPECT_EQ(a.toMap().value("__class__"), "ClipboardState");
}

TEST(ClipboardStateTest, FullTextFormAndTheSummaryThatHoldsNoContent) {
  const ClipboardState secret({.text = "hunter2 is my password", .html = QString(2000, 'h'),
                               .image = QByteArray(3 * 1048576 / 2, 'i'), .imageFormat = ImageFormat::jpeg,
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
    const FileUriParse parsed = filePathFromUri(QString::fromUtf8(c.uri));
    if (c.path) {
      EXPECT_TRUE(parsed.ok()) << parsed.error.toStdString();
      EXPECT_EQ(parsed.path, QString::fromUtf8(c.path));
    } else {
      EXPECT_FALSE(parsed.ok());
      EXPECT_TRUE(parsed.path.isEmpty());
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
  for (const auto& [extension, format] : byExtension) EXPECT_EQ(imageFormatForExtension(extension), format) << extension;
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

}  // namespace
}  // namespace quorvane
