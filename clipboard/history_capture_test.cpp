#include "clipboard/history_capture.h"
#include "clipboard/image_store.h"
#include "history/content_hash.h"
#include "history/testing/memory_history_store.h"
#include "platform/logging.h"
#include "platform/testing/qt_test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace quorvane {
namespace {

const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QGuiApplication>("history_capture_test"));

QByteArray imageBytes(const char* format, QColor color = Qt::blue, QSize size = {8, 6}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  image.save(&out, format);
  return bytes;
}

QStringList imageFiles(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

class HistoryCaptureTest : public ::testing::Test {
 protected:
  HistoryCaptureTest() {
    images = root.filePath("images");
    store = std::make_unique<MemoryHistoryStore>(images);
    history = std::make_unique<HistoryNotifier>(*store);
  }

  HistoryCapture capture() {
    return HistoryCapture({.history = history.get(),
                           .settings = [this] { return settings; },
                           .nextEntryId = [this]() -> Result<qint64> {
                             if (noIdLeft) return Error{QStringLiteral("No entry ids left")};
                             return ++lastId;
                           },
                           .imagesFolder = images,
                           .notificationsAvailable = [this] { return notificationsAvailable; },
                           .showNotification = [this](const CopyNotification& n) { notifications << n; },
                           .now = [this] { return now; }});
  }

  std::optional<qint64> add(ClipboardState state, std::optional<QString> app = std::nullopt) {
    return QCoro::waitFor(capture().addClipboardStateToHistory(std::move(state), std::move(app)));
  }

  QTemporaryDir root;
  QString images;
  std::unique_ptr<MemoryHistoryStore> store;
  std::unique_ptr<HistoryNotifier> history;
  SettingsState settings;
  qint64 lastId = 0;
  bool noIdLeft = false;
  bool notificationsAvailable = true;
  QList<CopyNotification> notifications;
  QDateTime now{QDate(2026, 12, 31), QTime(9, 5, 7)};
};

TEST_F(HistoryCaptureTest, TextEntryWithItsIdHashAndSourceApp) {
  EXPECT_EQ(add(ClipboardState({.text = "hello", .html = "<b>hello</b>"}), "Gedit"), 1);
  ASSERT_EQ(history->state().size(), 1);
  const ClipboardEntry& e = history->state().first();
  EXPECT_EQ(e.id(), 1);
  EXPECT_EQ(e.text(), "hello");
  EXPECT_EQ(e.html(), std::nullopt) << "formatting is not preserved by default";
  EXPECT_EQ(e.hash(), contentHash(QByteArray("hello")));
  EXPECT_EQ(e.appName(), "Gedit");
  EXPECT_EQ(e.timestamp(), now);

  settings.preserveFormatting = true;
  EXPECT_EQ(add(ClipboardState({.text = "bold", .html = "<b>bold</b>"})), 2);
  EXPECT_EQ(history->state().first().html(), "<b>bold</b>");
  EXPECT_EQ(history->state().first().appName(), "") << "no source application";

  EXPECT_EQ(add(ClipboardState()), std::nullopt);
  EXPECT_EQ(lastId, 2) << "an empty state takes no id";
}

// No id to be had (the box cannot be read, or every id is taken): the
// capture stores nothing rather than an entry under an id it was not given,
// says why, and the next copy tries again.
TEST_F(HistoryCaptureTest, ACopyWithoutAnIdStoresNothing) {
  QStringList warnings;
  setRootListener([&](const LogRecord& r) {
    if (r.level == LogLevel::Warning) warnings << r.loggerName + ": " + r.message;
  });
  noIdLeft = true;
  EXPECT_EQ(add(ClipboardState({.text = "lost?"})), std::nullopt);
  EXPECT_EQ(add(ClipboardState({.image = imageBytes("PNG"), .imageFormat = ImageFormat::png})), std::nullopt);
  setRootListener({});
  EXPECT_TRUE(history->state().isEmpty());
  EXPECT_EQ(store->saves.size(), 0);
  EXPECT_TRUE(imageFiles(images).isEmpty());
  EXPECT_EQ(warnings, QStringList(2, "ClipboardInfo: Failed to add clipboard entry to history: no entry id"));

  noIdLeft = false;
  EXPECT_EQ(add(ClipboardState({.text = "lost?"})), 1);
  EXPECT_EQ(history->state().size(), 1);
}

// A copy that offers HTML only (no plain text): the entry keeps the plain
// text of the HTML, so it can be shown and pasted; the HTML itself goes
// only when formatting is off.
TEST_F(HistoryCaptureTest, AnHtmlOnlyCopyKeepsItsPlainText) {
  const QString html = "<p>Hello <b>bold</b>&nbsp;world</p>";
  const struct {
    bool preserveFormatting;
    std::optional<QString> html;
  } cases[] = {{false, std::nullopt}, {true, html}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preserveFormatting);
    history = std::make_unique<HistoryNotifier>(*store);
    settings.preserveFormatting = c.preserveFormatting;
    ASSERT_TRUE(add(ClipboardState({.html = html})));
    const ClipboardEntry& e = history->state().first();
    EXPECT_EQ(e.text(), "Hello bold world");
    EXPECT_EQ(e.html(), c.html);
    EXPECT_EQ(e.hash(), contentHash(QByteArray("Hello bold world")));
  }
  // Two different HTML-only copies are two entries, not one re-copied.
  ASSERT_TRUE(add(ClipboardState({.html = "<i>other</i>"})));
  EXPECT_EQ(history->state().size(), 2);
  // HTML that holds no text (an image's markup alone) gives no text.
  ASSERT_TRUE(add(ClipboardState({.html = "<img src=\"x.png\">"})));
  EXPECT_EQ(history->state().first().text(), std::nullopt);
}

TEST_F(HistoryCaptureTest, IgnoreRules) {
  const ClipboardState image({.image = imageBytes("PNG"), .imageFormat = ImageFormat::png});
  const ClipboardState files({.files = {"/tmp"}});
  const ClipboardState text({.text = "t"});
  const struct {
    const char* name;
    bool ignoreImages, ignoreFiles;
    bool imageAdded, filesAdded, textAdded;
  } cases[] = {
      {"nothing ignored", false, false, true, true, true},
      {"images ignored", true, false, false, true, true},
      {"files ignored", false, true, true, false, true},
      {"both ignored", true, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    history = std::make_unique<HistoryNotifier>(*store);
    settings.ignoreImages = c.ignoreImages;
    settings.ignoreFiles = c.ignoreFiles;
    EXPECT_EQ(add(image).has_value(), c.imageAdded);
    EXPECT_EQ(add(files).has_value(), c.filesAdded);
    EXPECT_EQ(add(text).has_value(), c.textAdded);
  }
}

TEST_F(HistoryCaptureTest, TextIsCutAtTheLimitAndLosesItsHtml) {
  settings.preserveFormatting = true;
  const struct {
    qsizetype length;
    qsizetype stored;
    bool keepsHtml;
  } cases[] = {{1048576, 1048576, true}, {1048577, 1048576, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const QString text(c.length, QLatin1Char(c.keepsHtml ? 'a' : 'b'));
    ASSERT_TRUE(add(ClipboardState({.text = text, .html = "<p>x</p>"})));
    EXPECT_EQ(history->state().first().text()->size(), c.stored);
    EXPECT_EQ(history->state().first().html().has_value(), c.keepsHtml);
  }
}

TEST_F(HistoryCaptureTest, HistoryDepthIsClampedTo10Through10000) {
  // A full history of 10,005 entries and one more copy: what is kept shows
  // the depth the capture used.
  for (qint64 id = 20000; id > 20000 - 10005; --id)
    store->stored << ClipboardEntry({.id = id, .text = QString::number(id), .hash = id, .timestamp = now});
  const std::pair<qint64, int> cases[] = {{5, 10}, {10, 10}, {11, 11}, {9999, 9999}, {20000, 10000}};
  for (const auto& [depth, kept] : cases) {
    SCOPED_TRACE(depth);
    history = std::make_unique<HistoryNotifier>(*store);
    settings.historyDepth = depth;
    ASSERT_TRUE(add(ClipboardState({.text = "new"})));
    EXPECT_EQ(history->state().size(), kept);
  }
}

TEST_F(HistoryCaptureTest, ImagesAreStoredUnderTheCaptureTime) {
  const QByteArray png = imageBytes("PNG", Qt::red);
  ASSERT_TRUE(add(ClipboardState({.image = png, .imageFormat = ImageFormat::png})));
  ASSERT_TRUE(add(ClipboardState({.image = imageBytes("PNG", Qt::green), .imageFormat = ImageFormat::png})));
  EXPECT_EQ(history->state()[1].imageFile(), "Quorvane_2026-12-31_09.05.07.png");
  EXPECT_EQ(history->state()[0].imageFile(), "Quorvane_2026-12-31_09.05.07-2.png") << "same second, next number";
  // Owner, group and others as 0xUGO, one hex digit each (Qt's user bits).
  EXPECT_EQ(int(QFileInfo(images).permissions() & 0x0777), 0x0700) << "the images folder is private";
  EXPECT_EQ(int(QFileInfo(images + "/Quorvane_2026-12-31_09.05.07.png").permissions() & 0x0777), 0x0600);
  QFile stored(images + "/Quorvane_2026-12-31_09.05.07.png");
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.readAll(), png) << "the bytes as they came";
  EXPECT_EQ(history->state()[1].hash(), contentHash(png));

  // Copying a stored image again moves its entry; no second file is written.
  ASSERT_TRUE(add(ClipboardState({.image = png, .imageFormat = ImageFormat::png})));
  EXPECT_EQ(history->state().size(), 2);
  EXPECT_EQ(history->state()[0].imageFile(), "Quorvane_2026-12-31_09.05.07.png");
  EXPECT_EQ(imageFiles(images).size(), 2);
}

TEST_F(HistoryCaptureTest, BmpBecomesPngAndABrokenBmpStaysBmp) {
  const QByteArray bmp = imageBytes("BMP", Qt::yellow);
  ASSERT_TRUE(add(ClipboardState({.image = bmp, .imageFormat = ImageFormat::bmp})));
  const QString name = *history->state().first().imageFile();
  EXPECT_TRUE(name.endsWith(".png"));
  const QImage back(images + "/" + name, "PNG");
  EXPECT_EQ(back.size(), QSize(8, 6));
  EXPECT_EQ(back.pixelColor(2, 2), QColor(Qt::yellow));
  EXPECT_EQ(history->state().first().hash(), contentHash(bmp)) << "the hash is of the captured bytes";

  const QByteArray broken = "BM this is no bitmap";
  ASSERT_TRUE(add(ClipboardState({.image = broken, .imageFormat = ImageFormat::bmp})));
  EXPECT_TRUE(history->state().first().imageFile()->endsWith(".bmp"));
}

// Runs `body` with every file write of this process limited to `bytes`: a
// write beyond fails half-way, as on a full disk.
void withFileSizeLimit(rlim_t bytes, const std::function<void()>& body) {
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = before;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  body();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
}

TEST_F(HistoryCaptureTest, AFailedImageWriteDropsTheAddAndLeavesNoFile) {
  const QByteArray big = imageBytes("PNG", Qt::red, {400, 400}) + QByteArray(200000, 'x');
  const struct {
    const char* name;
    std::function<void(const std::function<void()>&)> around;
  } cases[] = {
      {"the write fails half-way", [](const std::function<void()>& body) { withFileSizeLimit(4096, body); }},
      {"the images folder cannot be made",
       [this](const std::function<void()>& body) {
         QDir(images).removeRecursively();
         QFile blocker(images);  // a file where the folder should be
         ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         blocker.close();
         body();
         QFile::remove(images);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList warnings;
    setRootListener([&](const LogRecord& r) {
      if (r.level == LogLevel::Warning) warnings << r.message;
    });
    std::optional<qint64> id = 0;
    c.around([&] { id = add(ClipboardState({.text = "caption", .image = big, .imageFormat = ImageFormat::png})); });
    setRootListener({});
    EXPECT_EQ(id, std::nullopt);
    EXPECT_TRUE(history->state().isEmpty()) << "no entry without its image";
    EXPECT_EQ(store->saves.size(), 0);
    EXPECT_TRUE(imageFiles(images).isEmpty()) << imageFiles(images).join(", ").toStdString();
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings.first().startsWith("Failed to save clipboard image: "));
  }
  EXPECT_TRUE(add(ClipboardState({.image = big, .imageFormat = ImageFormat::png}))) << "and later captures work";
}

TEST_F(HistoryCaptureTest, AFailedHistorySaveRemovesTheImageItWrote) {
  store->failWrites = true;
  EXPECT_EQ(add(ClipboardState({.image = imageBytes("PNG"), .imageFormat = ImageFormat::png})), std::nullopt);
  EXPECT_TRUE(history->state().isEmpty());
  EXPECT_TRUE(imageFiles(images).isEmpty());
  store->failWrites = false;
  EXPECT_TRUE(add(ClipboardState({.image = imageBytes("PNG"), .imageFormat = ImageFormat::png})));
  EXPECT_EQ(imageFiles(images).size(), 1);
}

TEST_F(HistoryCaptureTest, CopyNotificationOnlyWhenEnabledAndAvailable) {
  const struct {
    bool show, available;
    bool posted;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    notifications.clear();
    settings.showNotifications = c.show;
    settings.notificationSound = true;
    notificationsAvailable = c.available;
    ASSERT_TRUE(add(ClipboardState({.text = "note " + QString::number(n++)})));
    ASSERT_EQ(notifications.size(), c.posted ? 1 : 0);
    if (c.posted) {
      EXPECT_EQ(notifications.first().id, 0);
      EXPECT_EQ(notifications.first().payload, QString::number(lastId));
      EXPECT_TRUE(notifications.first().sound);
      EXPECT_EQ(notifications.first().category, "clipboard_history");
    }
  }
}

TEST_F(HistoryCaptureTest, NotificationBodies) {
  QDir().mkpath(images);
  // Padded to 3 KB after its end, which readers ignore, so that the caption
  // is known here and not worked out by the code under test.
  QByteArray png = imageBytes("PNG", Qt::red, {32, 16});
  ASSERT_LT(png.size(), 3072);
  png.append(QByteArray(3072 - png.size(), '\0'));
  QFile shot(images + "/shot.png");
  ASSERT_TRUE(shot.open(QIODevice::WriteOnly));
  ASSERT_EQ(shot.write(png), 3072);
  shot.close();
  const QString longText = "  " + QString(600, 'z') + "  ";
  const struct {
    const char* name;
    ClipboardEntryFields entry;
    QString body;
  } cases[] = {
      {"text trimmed with white space runs made one space", {.text = "  hello \n\n world\t "}, "hello world"},
      {"long text cut after trimming", {.text = longText}, QString(512, 'z')},
      {"a cut never splits a surrogate pair",
       {.text = QString(511, 'z') + QString::fromUtf8("\xF0\x9F\x98\x80")},
       QString(511, 'z')},
      {"no text", {}, "-"},
      {"files by base name", {.files = {{"/home/me/a.txt", false}, {"/home/me/Folder/", true}}}, "a.txt\nFolder"},
      {"image caption", {.imageFile = "shot.png"}, "png 32x16 (3 KB)"},
      {"image that cannot be read", {.imageFile = "gone.webp"}, "webp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(copyNotificationBody(ClipboardEntry(c.entry), images), c.body);
  }
}

}  // namespace
}  // namespace quorvane
