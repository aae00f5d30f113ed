// Exporting a translation source: which source, under which offered name,
// written whole or not at all, and every failure ending as a notice.

#include "i18n/translation_export.h"
#include "i18n/i18n_test_support.h"
#include "i18n/language_settings.h"
#include "i18n/save_file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <csignal>

namespace quorvane {
namespace {

// Answers with a fixed path (or a cancel, or a failure) and remembers the offered name.
class ScriptedDialog : public SaveFileDialog {
 public:
  // Left unset, this stands for a user who cancels, because exportTranslation treats an empty
  // optional as a cancel.
  std::optional<QString> answer;
  // Takes precedence over answer and stays on for later exports until a test clears it.
  bool fails = false;
  // The name is added before the failure is raised, so an empty list means the dialog was not
  // asked at all.
  QStringList offered;
  QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override {
    offered.append(suggestedName);
    // The co_return below makes this function a coroutine, so the exception travels in the task
    // and surfaces at the co_await in exportTranslation, inside its try block.
    if (fails) throw std::runtime_error("the portal is not running");
    co_return answer;
  }
};

class RecordedNotices : public NoticeSink {
 public:
  QStringList shown;
  void showNotice(const QString& text) override { shown.append(text); }
};

class TranslationExport : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::app();
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
    // that was never created.
    ASSERT_TRUE(dir_.isValid());
    dialog_ = std::make_shared<ScriptedDialog>();
    notices_ = std::make_shared<RecordedNotices>();
  }
  QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
  // Hidden and system entries are listed too, so that a temporary file left behind by a write
  // cannot escape the comparison.
  QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
  // The offered name comes from the current table of settings_, while the bytes come from
  // assetRoot; the default ":/" is the root of the Qt resources.
  void exportNow(std::optional<AppLocale> selection, QString assetRoot = QStringLiteral(":/")) {
    testing::run(exportTranslation(selection, dialog_, notices_, settings_.currentTexts(), assetRoot));
  }
  // A file that is missing or cannot be opened reads as empty, which the toolkit test uses to show
  // that a cancel wrote nothing.
  static QByteArray read(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Qt replaces the X's with a unique suffix and removes the folder with the fixture; the system's
  // temporary folder is used when QV_TEST_ROOT is not set.
  QTemporaryDir dir_{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + QStringLiteral("/export-XXXXXX")};
  LanguageSettings settings_;
  std::shared_ptr<ScriptedDialog> dialog_;
  std::shared_ptr<RecordedNotices> notices_;
};

TEST_F(TranslationExport, AssetAndOfferedName) {
  struct Case {
    std::optional<AppLocale> selection;
    const char* asset;
    const char* name;
  };
  const Case cases[] = {
      {std::nullopt, "assets/i18n/en.json", "Quorvane (en).json"},
      {AppLocale::en, "assets/i18n/en.json", "Quorvane (en).json"},
      {AppLocale::de, "assets/i18n/de.json", "Quorvane (de).json"},
      {AppLocale::zhHans, "assets/i18n/zh-Hans.json", "Quorvane (zh-Hans).json"},
      {AppLocale::zhHant, "assets/i18n/zh-Hant.json", "Quorvane (zh-Hant).json"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exportAssetName(c.selection), QString::fromUtf8(c.asset));
    // Only the tag follows the selection; the name before it is the appName of the current table,
    // whichever language is exported.
    EXPECT_EQ(suggestedExportFileName(c.selection, *settings_.currentTexts()), QString::fromUtf8(c.name));
  }
}

TEST_F(TranslationExport, FollowingTheSystemSavesTheEnglishSourceByteForByte) {
  dialog_->answer = path(QStringLiteral("mine.json"));
  exportNow(std::nullopt);
  EXPECT_EQ(dialog_->offered, QStringList{QStringLiteral("Quorvane (en).json")});
  EXPECT_EQ(read(path(QStringLiteral("mine.json"))), testing::shippedBytes(AppLocale::en));
  EXPECT_TRUE(notices_->shown.isEmpty());
}

TEST_F(TranslationExport, ReplacesAnExistingFileWithTheLanguagesSource) {
  const QString target = path(QStringLiteral("zh.json"));
  {
    // The inner scope closes the file, which flushes the old content before the export replaces
    // it.
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'x'));
  }
  dialog_->answer = target;
  exportNow(AppLocale::zhHans);
  EXPECT_EQ(dialog_->offered, QStringList{QStringLiteral("Quorvane (zh-Hans).json")});
  EXPECT_EQ(read(target), testing::shippedBytes(AppLocale::zhHans));
  // The target alone remains: the temporary file that QSaveFile wrote beside it has been renamed
  // over it.
  EXPECT_EQ(files(), QStringList{QStringLiteral("zh.json")});
}

TEST_F(TranslationExport, CancellingWritesNothing) {
  dialog_->answer = std::nullopt;
  exportNow(AppLocale::fr);
  EXPECT_TRUE(files().isEmpty());
  EXPECT_TRUE(notices_->shown.isEmpty());
}

// The file system refuses to let the file grow past a few bytes: the write
// fails half-way, the old file stays as it was and no partial file is left.
TEST_F(TranslationExport, AWriteThatFailsHalfWayLeavesTheOldFileAndShowsANotice) {
  const QString target = path(QStringLiteral("keep.json"));
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  dialog_->answer = target;
  // By default this signal ends the process when a write passes the size limit; ignored, the write
  // returns an error that writeWhole can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard limit
  // again afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  exportNow(AppLocale::de);
  // The limit holds for the whole process, so it is restored before any assertion can return early
  // or print.
  setrlimit(RLIMIT_FSIZE, &before);

  EXPECT_EQ(read(target), QByteArray("old"));
  EXPECT_EQ(files(), QStringList{QStringLiteral("keep.json")});
  ASSERT_EQ(notices_->shown.size(), 1);
  EXPECT_TRUE(notices_->shown.first().contains(target)) << notices_->shown.first().toStdString();
}

TEST_F(TranslationExport, EveryOtherFailureIsANoticeToo) {
  // A folder where the file should go.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("taken.json")));
  dialog_->answer = path(QStringLiteral("taken.json"));
  exportNow(AppLocale::it);
  // A folder that does not exist.
  dialog_->answer = path(QStringLiteral("missing/it.json"));
  // QSaveFile does not create folders, so opening the target fails and writeWhole returns the
  // reason.
  exportNow(AppLocale::it);
  // The dialog itself fails.
  dialog_->fails = true;
  exportNow(AppLocale::it);
  // The source cannot be read (nothing is asked then).
  dialog_->fails = false;
  // Earlier exports have filled the list; emptied here, it can show that the source is read before
  // the user is asked.
  dialog_->offered.clear();
  exportNow(AppLocale::it, dir_.path());

  // Notices add up over the four exports in order, so index 2 is the dialog's and index 3 the
  // unreadable source's; the fatal check guards those indexes.
  ASSERT_EQ(notices_->shown.size(), 4) << notices_->shown.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(notices_->shown[2].contains(QStringLiteral("the portal is not running")));
  EXPECT_TRUE(notices_->shown[3].contains(QStringLiteral("assets/i18n/it.json")));
  EXPECT_TRUE(dialog_->offered.isEmpty());
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The toolkit dialog, answered the way a user would: accept the offered
// name in a folder, or cancel.
TEST_F(TranslationExport, TheToolkitDialogHandsBackTheChosenPath) {
  // The cancel comes first: after an accepted run the target would exist, and the check for an
  // empty read would fail.
  for (bool accept : {false, true}) {
    const QString target = path(QStringLiteral("chosen.json"));
    // Queued before the export starts, this runs once the event loop turns, when the dialog is
    // open; target is captured by reference and outlives the export.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QFileDialog*>(w);
        // The dialog of the earlier pass is released with deleteLater and may still be listed, but
        // it is hidden by then.
        if (!d || !d->isVisible()) continue;
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // This is the object name Qt gives the line edit in its own widget dialog, so the test
        // depends on that dialog being used.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                  QStringLiteral("Quorvane (en).json"));
        if (accept) {
          d->selectFile(target);
          // QFileDialog declares accept() protected while QDialog has it public; the call is
          // virtual, so the file dialog's own override still runs.
          static_cast<QDialog*>(d)->accept();
        } else {
          d->reject();
        }
      }
    });
    testing::run(
        exportTranslation(std::nullopt, std::make_shared<QtSaveFileDialog>(), notices_, settings_.currentTexts()));
    EXPECT_EQ(read(target), accept ? testing::shippedBytes(AppLocale::en) : QByteArray()) << accept;
  }
  EXPECT_TRUE(notices_->shown.isEmpty());
}

}  // namespace
}  // namespace quorvane
