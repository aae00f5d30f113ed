// One copy along the whole road: another application copies, the runner
// names the application in front, capture adds the entry, the persistence
// service stores it in the history box, and it is there after a restart.

#include "channel/method_channel.h"
#include "clipboard/clipboard_service.h"
#include "clipboard/testing/clipboard_owner_process.h"
#include "history/pellik_engine.h"
#include "history/persistence_service.h"
#include "platform/testing/qt_test_environment.h"
#include "platform/testing/spin_until.h"
#include "runner/native_channel_handler.h"
#include "runner/x11_native_services.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Runs while globals are initialised, before any test starts; GoogleTest takes ownership of the
// environment and deletes it.
const auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QApplication>("capture_end_to_end_test"));

QString root() { return qEnvironmentVariable("QV_TEST_ROOT"); }

// The program's pieces as start-up joins them, over one history folder.
struct Program {
  // Joins the pieces in order: preferences on disk, persistence, history, the runner's handler,
  // and last the clipboard service, which uses all of them.
  Program() {
    QDir().mkpath(root() + "/config");
    {
      // The store lives only in this block, so it is closed before the persistence start-up opens
      // the same file.
      std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(preferencesPath()).value();
      (void)preferences->setBool("history_encryption", false);  // no keyring in this test
    }
    Result<std::unique_ptr<PersistenceService>> started = QCoro::waitFor(initPersistence(
        {.appSupportFolder = root() + "/Quorvane", .preferencesPath = preferencesPath(), .engine = &engine}));
    persistence = std::move(started).value();
    history = std::make_unique<HistoryNotifier>(*persistence);
    // The handler answers on the runner's end of the messenger. It is installed before the
    // clipboard service exists, so the service's first call finds it.
    handler.install(runnerChannel);
    clipboard = std::make_unique<ClipboardService>(ClipboardService::Services{
        .persistence = persistence.get(), .history = history.get(), .channel = &appChannel, .settings = [] {
          return SettingsState();
        }});
  }

  // Whether the clipboard state is the first history entry's.
  bool captured() const {
    // The empty check comes first because first() needs an entry. The ids match only once the copy
    // has reached both the history and the clipboard state.
    return !history->state().isEmpty() && clipboard->state().state().historyId() == history->state().first().id();
  }

  static QString preferencesPath() { return root() + "/config/preferences.json"; }

  // Members are destroyed in reverse order: the clipboard service goes before the channels,
  // history and persistence it points to, and the engine goes last.
  pellik::Pellik engine;
  std::unique_ptr<PersistenceService> persistence;
  std::unique_ptr<HistoryNotifier> history;
  InProcessMessenger messenger;
  MethodChannel runnerChannel{kNativeChannelName, messenger.runnerEnd()};
  MethodChannel appChannel{kNativeChannelName, messenger.applicationEnd()};
  QObject window;
  X11NativeServices services;
  NativeChannelHandler handler{&window, services};
  std::unique_ptr<ClipboardService> clipboard;
};

TEST(CaptureEndToEndTest, ACopyInAnotherApplicationIsStoredWithItsNameAndSurvivesARestart) {
  // The PNG is encoded once here, so the stored file can later be compared with it byte for byte.
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 90));
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  image.save(&out, "PNG");

  {
    Program program;
    // A history held in memory could not show anything about a restart.
    ASSERT_FALSE(program.persistence->isInMemory());
    {
      // Owns the clipboard until the end of this block, which is not left before the text is
      // captured.
      ClipboardOwner owner({{"UTF8_STRING", "a line from the writer"}}, {"--class", "QvWriter"});
      ASSERT_TRUE(spinUntil([&] { return program.captured(); }));
    }
    const int seen = program.history->state().size();
    ClipboardOwner painter({{"image/png", png}}, {"--class", "QvPainter"});
    // captured() is already true from the first copy, so the history must also have grown for the
    // image to count.
    ASSERT_TRUE(spinUntil([&] { return program.history->state().size() > seen && program.captured(); }));

    const QList<ClipboardEntry>& entries = program.history->state();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0].appName(), "QvPainter");
    EXPECT_EQ(entries[1].text(), "a line from the writer");
    EXPECT_EQ(entries[1].appName(), "QvWriter");
    EXPECT_EQ(program.clipboard->state().state().historyId(), entries[0].id());
  }

  // Started again over the same folders: both entries come back from the box.
  Program restarted;
  ASSERT_FALSE(restarted.persistence->isInMemory());
  const QList<ClipboardEntry> entries = restarted.history->state();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].appName(), "QvPainter");
  // Checked before the optional is dereferenced; it holds a name relative to the images folder.
  ASSERT_TRUE(entries[0].imageFile());
  QFile stored(restarted.persistence->imagesFolder() + "/" + *entries[0].imageFile());
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.readAll(), png);
  EXPECT_EQ(entries[1].text(), "a line from the writer");
  EXPECT_EQ(entries[1].appName(), "QvWriter");
}

}  // namespace
}  // namespace quorvane
