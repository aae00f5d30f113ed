/*
 * Runs the preferences store on real files: types after reopening, hand-edited entries,
 * permissions, refused files and failed writes. The fixture owns a temporary folder that goes away
 * with it. Each open() builds a new store from the disk, so dropping one store and opening another
 * stands for a restart of the program. writeFile() and readFile() bypass the store, to plant bytes
 * before it opens and to look at what it left.
 */
#include "platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/testing/qt_test_printers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cmath>
#include <vector>

namespace quorvane {
namespace {

class PreferencesStoreTest : public ::testing::Test {
 protected:
  // The subfolder does not exist at first, so opening a store here also exercises the creation of
  // its folder.
  QString path() const { return dir.path() + "/Quorvane/preferences.json"; }
  std::unique_ptr<PreferencesStore> open() {
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(path());
    EXPECT_TRUE(opened.ok()) << opened.error().message.toStdString();
    return opened ? std::move(*opened) : nullptr;
  }
  void writeFile(const QByteArray& bytes) {
    // Tests that plant a file do so before a store has made the folder.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are flushed when the QFile is closed by its destructor at the end of this
    // function.
    file.write(bytes);
  }
  QByteArray readFile() {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The X's are replaced by random characters, which gives each test a folder of its own.
  QTemporaryDir dir{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/prefs-XXXXXX"};
};

// Each value comes back in a fresh store with its own type and no other.
TEST_F(PreferencesStoreTest, ValuesKeepTheirTypeAcrossRuns) {
  {
    auto store = open();
    ASSERT_TRUE(store->setString("text", "200"));
    ASSERT_TRUE(store->setInt("int", 200));
    // 0xFF607D8B is 4284513675, above the 32-bit signed maximum of 2147483647, so it comes back
    // whole only if 64 bits are kept throughout.
    ASSERT_TRUE(store->setInt("big", 0xFF607D8BLL));
    ASSERT_TRUE(store->setDouble("real", 400.0));
    ASSERT_TRUE(store->setBool("flag", false));
    ASSERT_TRUE(store->setStringList("list", {"a", "b"}));
  }
  // The first store is gone by now, so these values were decoded from the file.
  auto store = open();
  struct Case {
    const char* key;
    std::optional<QString> text;
    std::optional<qint64> integer;
    std::optional<double> real;
    std::optional<bool> flag;
  };
  // An empty column means none: a key answers in the column of its own type, and "absent" in no
  // column.
  const std::vector<Case> cases = {
      {"text", "200", {}, {}, {}},       {"int", {}, 200, {}, {}},
      {"big", {}, 0xFF607D8BLL, {}, {}}, {"real", {}, {}, 400.0, {}},  // an integral real stays a real
      {"flag", {}, {}, {}, false},       {"absent", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store->getString(c.key), c.text);
    EXPECT_EQ(store->getInt(c.key), c.integer);
    EXPECT_EQ(store->getDouble(c.key), c.real);
    EXPECT_EQ(store->getBool(c.key), c.flag);
  }
  EXPECT_EQ(store->getStringList("list"), QStringList({"a", "b"}));
  EXPECT_EQ(store->getStringList("text"), std::nullopt);
}

TEST_F(PreferencesStoreTest, HandEditedEntriesReadByTypeAndSurviveRewrites) {
  // The first five entries each miss the format in a different way: a fraction tagged int, a text
  // tagged bool, a number in a string list, no tag, and two tags. "good" is the control.
  writeFile(R"({
    "fraction": {"int": 2.5},
    "mistyped": {"bool": "yes"},
    "mixed_list": {"stringList": ["a", 1]},
    "plain": 7,
    "two_tags": {"int": 1, "string": "x"},
    "good": {"int": 3}
  })");
  {
    auto store = open();
    EXPECT_EQ(store->getInt("fraction"), std::nullopt);
    EXPECT_EQ(store->getDouble("fraction"), std::nullopt);
    EXPECT_EQ(store->getBool("mistyped"), std::nullopt);
    EXPECT_EQ(store->getStringList("mixed_list"), std::nullopt);
    EXPECT_EQ(store->getInt("plain"), std::nullopt);
    EXPECT_EQ(store->getInt("two_tags"), std::nullopt);
    EXPECT_EQ(store->getInt("good"), 3);
    EXPECT_TRUE(store->contains("plain"));
    // Changing one key rewrites the whole file, which would drop the other entries if the store
    // had not kept them raw.
    ASSERT_TRUE(store->setInt("good", 4));
  }
  auto store = open();
  EXPECT_EQ(store->getInt("good"), 4);
  for (const char* key : {"fraction", "mistyped", "mixed_list", "plain", "two_tags"})
    EXPECT_TRUE(store->contains(key)) << key;
  EXPECT_TRUE(readFile().contains(R"("mistyped": {)")) << readFile().toStdString();
}

TEST_F(PreferencesStoreTest, RemoveDropsTheKeyOnDisk) {
  {
    auto store = open();
    ASSERT_TRUE(store->setInt("primary_color", 1));
    ASSERT_TRUE(store->remove("primary_color"));
    // Removing a key that was not there counts as success.
    EXPECT_TRUE(store->remove("never_there"));
  }
  EXPECT_FALSE(open()->contains("primary_color"));
}

TEST_F(PreferencesStoreTest, FileIsPrivateToTheUser) {
  auto store = open();
  ASSERT_TRUE(store->setBool("autostart", true));
  const auto mode = [](const QString& p) {
    struct stat st = {};
    // The mask drops the file type and keeps the permission bits. 0xFFFF lies outside the mask, so
    // a failed stat cannot equal an expected mode.
    return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
  };
  EXPECT_EQ(mode(path()), 0600u);
  EXPECT_EQ(mode(QFileInfo(path()).absolutePath()), 0700u);
  // No temporary files are left beside it.
  EXPECT_EQ(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files), QStringList({"preferences.json"}));
}

// A file that does not parse holds the user's settings: opening refuses it,
// names it, and leaves every byte as it was.
TEST_F(PreferencesStoreTest, UnreadableFileIsRefusedNamedAndLeftAlone) {
  // The last content gives its length, 10, because it holds a zero byte at which a plain C string
  // would end.
  const std::vector<QByteArray> contents = {
      R"({"theme_mode": {"string": "dark"},)",  // cut short
      "[1, 2, 3]",                              // not an object
      "\"just text\"",
      QByteArray("\xff\xfe\x00garbage", 10),
  };
  for (const QByteArray& bytes : contents) {
    SCOPED_TRACE(bytes.toStdString());
    writeFile(bytes);
    const Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(path());
    ASSERT_FALSE(opened.ok());
    const QString error = opened.error().message;
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    // Compares with the planted bytes, so a refusal that also rewrote or emptied the file would be
    // caught.
    EXPECT_EQ(readFile(), bytes);
  }
}

TEST_F(PreferencesStoreTest, PathThatIsAFolderIsRefused) {
  // Makes a folder at the file's own path. Opening it read-only works, so the refusal comes from
  // the check for a regular file.
  QDir().mkpath(path());
  const Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(path());
  ASSERT_FALSE(opened.ok());
  const QString error = opened.error().message;
  EXPECT_TRUE(error.contains(path())) << error.toStdString();
}

// A FIFO where the file should be would hold open() until something writes
// to it: it is refused at once, named, and left in place.
TEST_F(PreferencesStoreTest, AFifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
  QDir().mkpath(QFileInfo(path()).absolutePath());
  ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
  // If opening waited for a writer, the test would hang on this line, as nothing here writes to
  // the FIFO.
  const Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(path());
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message,
            "Could not read the preferences file " + path() + ": it is not a regular file; it was left as it is");
  // stat() looks at the path without opening it, so this check cannot block on the FIFO either.
  struct stat st {};
  EXPECT_TRUE(::stat(QFile::encodeName(path()).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// A write that cannot reach the disk changes nothing, in memory or on disk.
TEST_F(PreferencesStoreTest, FailedWriteKeepsThePreviousValue) {
  auto store = open();
  ASSERT_TRUE(store->setInt("history_depth", 300));
  const QString folder = QFileInfo(path()).absolutePath();
  // With a plain file in the folder's place, no temporary file can be created beside the old path.
  // Unlike taking away permissions, this also stops a test run as root.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  QFile blocker(folder);  // a plain file where the folder was
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  const Result<void> written = store->setInt("history_depth", 500);
  ASSERT_FALSE(written.ok());
  const QString error = written.error().message;
  EXPECT_TRUE(error.contains(path())) << error.toStdString();
  EXPECT_EQ(store->getInt("history_depth"), 300);
  // remove() saves before it changes the map as well, so the key must survive its failure.
  EXPECT_FALSE(store->remove("history_depth"));
  EXPECT_EQ(store->getInt("history_depth"), 300);
}

TEST_F(PreferencesStoreTest, NonFiniteRealIsRefused) {
  auto store = open();
  EXPECT_FALSE(store->setDouble("window_width", std::nan("")));
  EXPECT_FALSE(store->setDouble("window_width", INFINITY));
  // The value is refused before anything is stored, so the key does not appear at all.
  EXPECT_FALSE(store->contains("window_width"));
}

TEST(PreferencesStorePath, FollowsXdgConfigHome) {
  // Needs XDG_CONFIG_HOME set for the test run: without it the store's path falls back to
  // ~/.config, while the expected text would start at "/Quorvane".
  EXPECT_EQ(PreferencesStore::defaultPath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quorvane/preferences.json");
}

}  // namespace
}  // namespace quorvane
