// The previews inside entry tiles: file kinds, the line breaking of text
// previews, and picture decoding off the UI thread.

#include "platform/testing/spin_until.h"
#include "screens/previews/file_type.h"
#include "screens/previews/preview_image.h"
#include "screens/previews/text_entry_preview.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvane {
namespace {

// Checks what entry tiles show for copied files, text and pictures. The FileType tests run tables
// of paths through the naming functions, which work on the text of a path alone.
// TextPreviewLinesTest fixes a font and a width of ten characters, so the expected wraps can be
// counted by hand; its tests pass text through mark() and then lines(). PreviewImageTest gives
// each test its own temporary folder, draws pictures there and decodes them, first directly
// through decodePreviewImage() and last through PreviewImageCache, where a lookup starts as
// loading and settles as ready or failed.
TEST(FileType, ByStoredFolderFlagThenExtension) {
  const struct {
    const char* path;
    bool isDirectory;
    FileType type;
    const char* extension;
  } cases[] = {
      {"/home/u/Report.PDF", false, FileType::pdf, "pdf"},  // compared in lower case
      {"/home/u/a.jpg", false, FileType::image, "jpg"},
      {"/home/u/a.JPEG", false, FileType::image, "jpeg"},
      {"/x/b.heic", false, FileType::image, "heic"},
      {"/x/b.png", false, FileType::image, "png"},
      {"/x/b.gif", false, FileType::image, "gif"},
      {"/x/b.webp", false, FileType::image, "webp"},
      {"/x/b.tif", false, FileType::image, "tif"},
      {"/x/b.tiff", false, FileType::image, "tiff"},
      {"/x/b.bmp", false, FileType::image, "bmp"},
      {"/x/clip.mp4", false, FileType::video, "mp4"},
      {"/x/clip.MOV", false, FileType::video, "mov"},
      {"/x/notes.txt", false, FileType::text, "txt"},
      {"/x/archive.tar.gz", false, FileType::other, "gz"},
      {"/x/Makefile", false, FileType::other, ""},
      {"/a.b/README", false, FileType::other, ""},  // the dot of a folder is not an extension
      {"/a.b/c.d/", false, FileType::other, "d"},
      {"/x/trailing.", false, FileType::other, ""},
      {"/x/Photos.png", true, FileType::folder, "png"},   // a folder named like a picture
      {"/x/no-such-folder", true, FileType::folder, ""},  // what was copied, whether or not it is still there
      {"/tmp", false, FileType::other, ""},               // the disk is not asked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fileTypeOf({c.path, c.isDirectory}), c.type);
    // Type and extension are checked apart because they can disagree: Photos.png with the folder
    // flag is a folder, yet its extension is still png.
    EXPECT_EQ(fileExtensionOf(c.path), QString(c.extension));
  }
  EXPECT_EQ(toString(FileType::folder), "FileType.folder");
  EXPECT_EQ(toString(FileType::other), "FileType.other");
}

// The label limit is tested on both sides: abcde has 5 characters and is shown as ABCDE, fiveee
// has 6 and gives an empty label. A lone "/" is its own name, since nothing would be left after
// dropping the slash.
TEST(FileType, NamesAndLabels) {
  const struct {
    const char* path;
    const char* name;
    const char* label;  // "" when the cell shows its "file" text
  } cases[] = {
      {"/home/u/Report.PDF", "Report.PDF", "PDF"},
      {"/x/archive.tar.gz", "archive.tar.gz", "GZ"},
      {"/x/data.fiveee", "data.fiveee", ""},      // longer than 5
      {"/x/data.longname", "data.longname", ""},  // 8 characters
      {"/x/data.abcde", "data.abcde", "ABCDE"},
      {"/x/README", "README", ""},
      {"/a.b/README", "README", ""},
      {"/home/u/Folder/", "Folder", ""},
      {"/", "/", ""},
      {"relative.txt", "relative.txt", "TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fileNameOf(c.path), QString(c.name));
    EXPECT_EQ(fileExtensionLabel(c.path), QString(c.label));
  }
}

// Lines of ten characters in a monospaced font.
class TextPreviewLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = QFont("DejaVu Sans Mono");
    font.setPixelSize(14);
    // Ten advances plus half a pixel: ten characters fit in spite of rounding, an eleventh does
    // not and wraps.
    width = QFontMetricsF(font).horizontalAdvance(QString(10, 'a')) + 0.5;
  }
  QFont font;
  qreal width = 0;
};

// True when each high surrogate is followed by a low one and no low one stands alone. The ++i
// steps over the second half of a good pair, which would otherwise be taken for a stray.
bool validUtf16(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate()) {
      if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
      ++i;
    } else if (text[i].isLowSurrogate()) {
      return false;
    }
  }
  return true;
}

TEST_F(TextPreviewLinesTest, MarksAFourthLineThatEndsAtABreak) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString e = emoji;
  const struct {
    const char* name;
    QString text;
    QString marked;
  } cases[] = {
      {"five short lines", "a\nb\nc\nd\ne", QString("a\nb\nc\nd") + QChar(0x2026) + "\ne"},
      {"exactly four lines", "a\nb\nc\nd", "a\nb\nc\nd"},
      {"four lines and a trailing break", "a\nb\nc\nd\n", QString("a\nb\nc\nd") + QChar(0x2026) + "\n"},
      {"wrapped first line counts as two", "aaaaaaaaaaaaaaa\nb\nc\nd",
       QString("aaaaaaaaaaaaaaa\nb\nc") + QChar(0x2026) + "\nd"},
      {"fourth line cut by wrapping is left to the ellipsis", "a\nb\nc\nddddddddddddddd\ne",
       "a\nb\nc\nddddddddddddddd\ne"},
      {"one long line", QString(80, 'x'), QString(80, 'x')},
      {"empty", "", ""},
      {"pairs on every line", e + "\n" + e + "\n" + e + "\n" + e + e + "\n" + e,
       e + "\n" + e + "\n" + e + "\n" + e + e + QChar(0x2026) + "\n" + e},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString marked = TextPreviewLines::mark(c.text, font, width);
    EXPECT_EQ(marked, c.marked);
    // An emoji is two UTF-16 units, so a mark placed one unit off would split the pair.
    EXPECT_TRUE(validUtf16(marked));
  }
}

TEST_F(TextPreviewLinesTest, ShowsAtMostFourLinesCutWithAnEllipsis) {
  const QString ellipsis(QChar(0x2026));
  const auto shown = [&](const QString& text) {
    return TextPreviewLines::lines(TextPreviewLines::mark(text, font, width), font, width);
  };
  EXPECT_EQ(shown("a\nb\nc\nd\ne"), (QStringList{"a", "b", "c", "d" + ellipsis}));
  EXPECT_EQ(shown("a\nb"), (QStringList{"a", "b"}));
  // A hundred x's fill ten lines and hold no break, so mark() adds nothing and the ellipsis has to
  // come from lines().
  const QStringList wrapped = shown(QString(100, 'x'));
  ASSERT_EQ(wrapped.size(), 4);
  EXPECT_EQ(wrapped[0], QString(10, 'x'));
  EXPECT_TRUE(wrapped[3].endsWith(ellipsis)) << wrapped[3].toStdString();
  const QFontMetricsF metrics(font);
  for (const QString& line : wrapped) EXPECT_LE(metrics.horizontalAdvance(line), width);
}

// Pictures on disk, decoded as the tiles ask for them.
class PreviewImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Saves a red picture with a green middle fifth and returns its path. At width 400 the band
  // covers x 160 to 239; at width 1 both bounds are 0 and there is no band.
  QString picture(const QString& name, QSize size, const char* format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    // A green band down the middle, to see which part a crop kept.
    for (int y = 0; y < size.height(); ++y) {
      for (int x = size.width() * 2 / 5; x < size.width() * 3 / 5; ++x) image.setPixelColor(x, y, Qt::green);
    }
    const QString path = dir.filePath(name);
    // EXPECT rather than ASSERT: ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(PreviewImageTest, CoversOrFitsTheBoxWithoutScalingUp) {
  const QString wide = picture("wide.png", {400, 100});
  const struct {
    const char* name;
    QSize source, box;
    ImageFit fit;
    // Cover crops to the box's aspect and then only scales down: 100 x 400 for a 200 x 100 box is
    // cut to 100 x 50 and stays so, as a width of 200 would mean enlarging.
    QSize decoded;
  } cases[] = {
      {"cover cuts the sides", {400, 100}, {100, 100}, ImageFit::cover, {100, 100}},
      {"cover cuts top and bottom", {100, 400}, {200, 100}, ImageFit::cover, {100, 50}},
      {"cover of a wide box", {400, 100}, {300, 60}, ImageFit::cover, {300, 60}},
      {"contain", {400, 100}, {100, 100}, ImageFit::contain, {100, 25}},
      {"a small picture keeps its size", {40, 10}, {400, 400}, ImageFit::contain, {40, 10}},
      {"a small picture is cut to the aspect", {40, 10}, {400, 400}, ImageFit::cover, {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = picture(QString("p%1x%2.png").arg(c.source.width()).arg(c.source.height()), c.source);
    const DecodedImage decoded = decodePreviewImage(path, c.box, c.fit);
    ASSERT_FALSE(decoded.image.isNull()) << decoded.error.toStdString();
    EXPECT_EQ(decoded.image.size(), c.decoded);
  }
  // Cover takes the middle 100 x 100 of the picture, x 150 to 249, and halves it. The band at 160
  // to 239 lands on columns 5 to 44, so column 25 is green and column 0 red; a crop from the left
  // edge would be red at both.
  const DecodedImage centre = decodePreviewImage(wide, {50, 50}, ImageFit::cover);
  EXPECT_EQ(centre.image.pixelColor(centre.image.width() / 2, 10), QColor(Qt::green)) << "the crop keeps the centre";
  EXPECT_EQ(centre.image.pixelColor(0, 10), QColor(Qt::red));
}

TEST_F(PreviewImageTest, RefusesWhatIsNotASmallRegularPicture) {
  const QString fifo = dir.filePath("pipe.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString socketPath = dir.filePath("socket.png");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(socketPath);
  // Strictly less leaves a byte for the terminating zero, which the zeroed address already holds.
  ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
  std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  const QString broken = dir.filePath("broken.png");
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A correct PNG signature followed by plain text: the file starts like a PNG, and the damage
    // is in what comes after.
    file.write("\x89PNG\r\n\x1a\nnot really");
  }
  // A PNG header claiming 100,000 x 100,000 pixels.
  const QString huge = picture("huge.png", {1, 1});
  {
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray size = QByteArray::fromHex("000186a0000186a0");
    // Width and height sit at bytes 16 to 23 of a PNG, after the 8-byte signature and the length
    // and type of the first chunk, 4 bytes each. 0x000186a0 is 100,000, stored big-endian.
    bytes.replace(16, 8, size);
    // readAll() left the position at the end; writing from there would append instead of replace.
    file.seek(0);
    file.write(bytes);
  }
  const QString big = picture("big.png", {64, 64});
  QDir().mkpath(dir.filePath("folder.png"));

  const struct {
    const char* name;
    QString path;
    ImageDecodeLimits limits;
  } cases[] = {
      {"FIFO (opening one would block)", fifo, {}}, {"socket", socketPath, {}},
      {"character device", "/dev/zero", {}},        {"folder", dir.filePath("folder.png"), {}},
      {"missing", dir.filePath("gone.png"), {}},    {"damaged", broken, {}},
      {"more pixels than allowed", huge, {}},       {"more bytes than allowed", big, {.maxFileBytes = 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage decoded = decodePreviewImage(c.path, {100, 100}, ImageFit::cover, c.limits);
    EXPECT_TRUE(decoded.image.isNull());
    EXPECT_FALSE(decoded.error.isEmpty());
  }
  ::close(listener);
  // A symbolic link to a picture is followed: a copied link shows its picture.
  ASSERT_TRUE(QFile::link(big, dir.filePath("link.png")));
  EXPECT_FALSE(decodePreviewImage(dir.filePath("link.png"), {10, 10}, ImageFit::cover).image.isNull());
}

TEST_F(PreviewImageTest, TheCacheDecodesOnAWorkerAndKeepsTheResult) {
  const QString path = picture("shot.png", {300, 200});
  const QString fifo = dir.filePath("pipe.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  PreviewImageCache cache;
  QStringList ready;
  QObject::connect(&cache, &PreviewImageCache::imageReady, [&](const QString& p) { ready << p; });

  EXPECT_EQ(cache.image(path, {60, 40}, ImageFit::cover).state, PreviewImageCache::State::loading);
  EXPECT_EQ(cache.image(fifo, {60, 40}, ImageFit::cover).state, PreviewImageCache::State::loading);
  // The FIFO's decode fails, yet the wait counts it: imageReady has to be sent for a failure as
  // well as for a picture.
  ASSERT_TRUE(spinUntil([&] { return ready.size() == 2; }));
  const PreviewImageCache::Lookup shown = cache.image(path, {60, 40}, ImageFit::cover);
  EXPECT_EQ(shown.state, PreviewImageCache::State::ready);
  EXPECT_EQ(shown.image.size(), QSize(60, 40));
  // A failure is kept like a picture; the second lookup answers failed instead of loading again.
  EXPECT_EQ(cache.image(fifo, {60, 40}, ImageFit::cover).state, PreviewImageCache::State::failed);
  // Another size is another decode.
  EXPECT_EQ(cache.image(path, {30, 20}, ImageFit::cover).state, PreviewImageCache::State::loading);
  // Once waitForDecodes() returns, the lookup must find the result without a further wait for
  // imageReady.
  cache.waitForDecodes();
  EXPECT_EQ(cache.image(path, {30, 20}, ImageFit::cover).state, PreviewImageCache::State::ready);
}

}  // namespace
}  // namespace quorvane
