/*
 * Checks what a dragged entry carries, which drops the panel takes, and how entries are captioned.
 * The fixture builds a real folder tree, because dragging and captioning depend on what is on
 * disk. Most tests pass an entry through the whole path of mimeDataForEntryDrag and look at the
 * URLs that come out, while ItemsOfTheDrag takes its steps one at a time.
 */
#include "clipboard/entry_drag.h"
#include "clipboard/entry_actions.h"
#include "clipboard/entry_caption.h"
#include "clipboard/entry_paths.h"
#include "history/entry_utilities.h"
#include "platform/testing/qt_test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorvane {
namespace {

const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QGuiApplication>("entry_drag_test"));

// A folder with an images folder holding one stored PNG, a few files around
// it, and things a drag must never hand out.
class EntryDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    images = root.filePath("images");
    QDir().mkpath(images);
    QImage(32, 16, QImage::Format_RGB32).save(images + "/shot.png");
    for (const char* name : {"a.txt", "b.pdf", "secret.png"}) touch(root.filePath(name));
    QDir().mkpath(root.filePath("Folder"));
    // A named pipe exists on disk but is neither a regular file nor a folder, so a check for
    // existence alone would let it through.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath("pipe")).constData(), 0600), 0);
    // A link in the images folder to a file outside it.
    QFile::link(root.filePath("secret.png"), images + "/escape.png");
  }

  // A failed assertion leaves only this helper, so SetUp would go on without the file.
  static void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }

  QString path(const char* name) const { return root.filePath(name); }
  static QString url(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

  // No drag and a drag without URLs both give an empty list, so tests that need to tell them apart
  // call mimeDataForEntryDrag themselves.
  QStringList dragUrls(const ClipboardEntry& entry) const {
    std::unique_ptr<QMimeData> data = mimeDataForEntryDrag(entry, images);
    QStringList urls;
    if (data)
      for (const QUrl& u : data->urls()) urls << u.toString();
    return urls;
  }

  QTemporaryDir root;
  QString images;
};

TEST_F(EntryDragTest, DragContentByKind) {
  // The files are deliberately not in alphabetical order, so a sorted drag would fail.
  const ClipboardEntry files(
      ClipboardEntryFields{.id = 7, .files = {{path("b.pdf"), false}, {path("Folder"), true}, {path("a.txt"), false}}});
  EXPECT_EQ(dragUrls(files), (QStringList{url(path("b.pdf")), url(path("Folder") + "/"), url(path("a.txt"))}))
      << "three files with a folder, in the entry's order, the folder as a folder address";

  EXPECT_EQ(dragUrls(ClipboardEntry({.id = 8, .imageFile = "shot.png"})), QStringList{url(images + "/shot.png")});

  // The umlaut and the emoji take two and four bytes in UTF-8, so a conversion to a narrower
  // encoding would change them.
  const QString text = QString::fromUtf8("zwei Wörter \xF0\x9F\x98\x80");
  std::unique_ptr<QMimeData> textDrag = mimeDataForEntryDrag(ClipboardEntry({.id = 9, .text = text}), images);
  ASSERT_TRUE(textDrag);
  EXPECT_EQ(textDrag->data("text/plain;charset=utf-8"), text.toUtf8());
  EXPECT_EQ(textDrag->data("text/plain"), text.toUtf8());
  EXPECT_FALSE(textDrag->hasUrls());
  EXPECT_FALSE(textDrag->hasHtml()) << "a drag carries the text only";

  EXPECT_EQ(mimeDataForEntryDrag(ClipboardEntry({.id = 10}), images), nullptr)
      << "an entry with neither text, image nor files starts no drag";
}

TEST_F(EntryDragTest, EveryDragCarriesTheMarkerAndOnlyOursIsRefused) {
  std::unique_ptr<QMimeData> own = mimeDataForEntryDrag(ClipboardEntry({.id = 42, .text = "x"}), images);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->data(kEntryDragMimeType), "42");
  EXPECT_TRUE(isOwnEntryDrag(own.get()));

  QMimeData fromFileManager;
  // The same kind of URL without the marker is a normal drop and is offered as a copy.
  fromFileManager.setUrls({QUrl::fromLocalFile(path("a.txt"))});
  EXPECT_FALSE(isOwnEntryDrag(&fromFileManager));
  EXPECT_EQ(offeredDropAction(&fromFileManager), Qt::CopyAction);

  // Here the marker and a usable file URL come together, and the marker has to decide.
  std::unique_ptr<QMimeData> ownFiles =
      mimeDataForEntryDrag(ClipboardEntry({.id = 43, .files = {{path("a.txt"), false}}}), images);
  ASSERT_TRUE(ownFiles);
  EXPECT_EQ(offeredDropAction(ownFiles.get()), Qt::IgnoreAction) << "our own tile carries file URLs too";
}

TEST_F(EntryDragTest, OnlyExistingFilesAndFoldersAreDragged) {
  // The first three entries give no item: a missing file, a pipe and a relative path. The drag
  // therefore starts at index 3 with a.txt, skips the missing folder at 4 and adds Folder from 5,
  // so gaps are passed over both before and after the first item.
  const ClipboardEntry mixed(ClipboardEntryFields{.id = 1,
                                                  .files = {{path("gone.txt"), false},
                                                            {path("pipe"), false},
                                                            {"relative/a.txt", false},
                                                            {path("a.txt"), false},
                                                            {path("gone-too"), true},
                                                            {path("Folder"), true}}});
  EXPECT_EQ(dragUrls(mixed), (QStringList{url(path("a.txt")), url(path("Folder") + "/")}))
      << "a missing first file does not stop the others";

  const ClipboardEntry allGone(
      ClipboardEntryFields{.id = 2, .files = {{path("gone.txt"), false}, {path("pipe"), false}}});
  EXPECT_EQ(mimeDataForEntryDrag(allGone, images), nullptr);

  // The names cover a link that leads outside, a file that is gone and a path that climbs to
  // secret.png, which does exist.
  for (const char* name : {"escape.png", "gone.png", "../secret.png", "..", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(mimeDataForEntryDrag(ClipboardEntry({.id = 3, .imageFile = QString::fromUtf8(name)}), images), nullptr)
        << "only a file inside the images folder";
  }
}

TEST_F(EntryDragTest, ItemsOfTheDrag) {
  const ClipboardEntry files(ClipboardEntryFields{.id = 5, .files = {{path("a.txt"), false}, {path("b.pdf"), false}}});
  EXPECT_EQ(dragItemForEntry(files, 1, images), DragItem{.fileUrl = QUrl::fromLocalFile(path("b.pdf"))});
  // Two files have the indexes 0 and 1, so 2 is just past the end.
  EXPECT_EQ(dragItemForEntry(files, 2, images), std::nullopt);
  EXPECT_EQ(dragItemForEntry(ClipboardEntry({.text = "t"}), 1, images), std::nullopt);

  std::optional<EntryDrag> first = createDragItem(files, images);
  ASSERT_TRUE(first);
  // createDragItem stops at the first item it finds, although the second file could be dragged
  // too.
  EXPECT_EQ(first->items.size(), 1);
  EXPECT_EQ(first->entryId, 5);
  EXPECT_EQ(extendDragWithFiles(*first, files, images).items.size(), 2);

  const ClipboardEntry text(ClipboardEntryFields{.id = 6, .text = "t"});
  EXPECT_EQ(extendDragWithFiles(*createDragItem(text, images), text, images).items.size(), 1)
      << "only a files entry is extended";
  // Without a first item there is no index to go on from, so the files of the entry must not be
  // added.
  EXPECT_TRUE(extendDragWithFiles(EntryDrag{.entryId = 5}, files, images).items.isEmpty())
      << "a drag without items stays empty";
}

TEST_F(EntryDragTest, DropsThePanelTakes) {
  QMimeData text;
  text.setText("hello");
  QMimeData html;
  html.setHtml("<b>hello</b>");
  QMimeData image;
  // Four bytes are enough, since the panel judges an image by the name of its format and does not
  // decode it here.
  image.setData("image/png", QByteArray("\x89PNG", 4));
  QMimeData webLink;
  webLink.setData("text/uri-list", "https://example.org/\r\n");
  QMimeData mixedLinks;
  // Of these four lines only the third is a local file: the others are a web address, a comment
  // and a file on another host. Its %20 must come back as a space.
  mixedLinks.setData("text/uri-list",
                     "https://example.org/\r\n# comment\r\nfile:///tmp/a%20b.txt\r\nfile://otherhost/x\r\n");
  QMimeData other;
  other.setData("application/x-unknown", "?");

  // Accepting and offering are separate answers. A web link is accepted because its format is
  // known, but gets no action because it gives no local path.
  const struct {
    const char* name;
    const QMimeData* data;
    bool accepted;
    Qt::DropAction action;
    QStringList paths;
  } cases[] = {
      {"text only", &text, true, Qt::IgnoreAction, {}},
      {"HTML only", &html, true, Qt::IgnoreAction, {}},
      {"an image only", &image, true, Qt::IgnoreAction, {}},
      {"a web link", &webLink, true, Qt::IgnoreAction, {}},
      {"local files among other addresses", &mixedLinks, true, Qt::CopyAction, {"/tmp/a b.txt"}},
      {"a format the panel does not take", &other, false, Qt::IgnoreAction, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isAcceptedDrop(c.data), c.accepted);
    EXPECT_EQ(offeredDropAction(c.data), c.action);
    EXPECT_EQ(droppedFilePaths(*c.data), c.paths);
  }
}

TEST_F(EntryDragTest, Captions) {
  QImage(20, 10, QImage::Format_RGB32).save(images + "/photo.jpg", "JPEG");
  QFile broken(images + "/broken.png");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not an image");
  broken.close();
  // Builds the expected caption from the file's real size, as the number of bytes depends on the
  // image encoder.
  const auto sized = [&](const char* name, const char* dimensions) {
    return QStringLiteral("%1 %2 (%3)")
        .arg(QFileInfo(QString::fromUtf8(name)).suffix(), QString::fromUtf8(dimensions),
             byteSizeText(QFileInfo(images + "/" + name).size()));
  };
  const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
  // With 8,095 letters the pair takes units 8095 and 8096, so a cut at 8,096 would split it and
  // the whole pair is left out. With 8,094 letters it takes units 8094 and 8095 and just fits. An
  // image that is broken or missing falls back to the extension in its name.
  const struct {
    const char* name;
    ClipboardEntryFields entry;
    QString caption;
  } cases[] = {
      {"10,000 characters give 8,096", {.text = QString(10000, 'a')}, QString(8096, 'a')},
      {"8,096 characters stay whole", {.text = QString(8096, 'b')}, QString(8096, 'b')},
      {"a cut through a surrogate pair keeps it out",
       {.text = QString(8095, 'c') + smiley + "tail"},
       QString(8095, 'c')},
      {"a pair ending at the limit stays", {.text = QString(8094, 'd') + smiley + "tail"}, QString(8094, 'd') + smiley},
      {"no text", {}, "(empty)"},
      {"files", {.files = {{"/a/one.txt", false}, {"/a/Two", true}}}, "/a/one.txt\n/a/Two"},
      {"PNG", {.imageFile = "shot.png"}, sized("shot.png", "32x16")},
      {"JPEG", {.imageFile = "photo.jpg"}, sized("photo.jpg", "20x10")},
      {"unreadable image", {.imageFile = "broken.png"}, "png"},
      {"missing image", {.imageFile = "gone.webp"}, "webp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(entryCaption(ClipboardEntry(c.entry), images, "(empty)"), c.caption);
  }
}

}  // namespace
}  // namespace quorvane
