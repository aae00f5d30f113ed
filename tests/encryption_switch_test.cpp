// The history encryption switch on the real pieces: the history in boxes on
// disk with the key in gnome-keyring's Secret Service, capture from the X11
// clipboard owned by another process, and the setters' own effects.

#include "app/app_providers.h"
#include "app/clipboard_providers.h"
#include "app/settings_effects.h"
#include "clipboard/clipboard_service.h"
#include "history/history_notifier.h"
#include "history/persistence_service.h"
#include "platform/clock.h"
#include "platform/testing/run_program.h"
#include "platform/testing/spin_until.h"
#include "settings/settings_notifier.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Stands in for the user: it agrees to each encryption change at once and keeps count, and it
// collects notices so that a failed switch can print them.
class Confirming : public SettingsDialogs {
 public:
  int confirmations = 0;
  QStringList notices;
  bool screenShown() const override { return true; }
  QCoro::Task<bool> confirmEncryptionChange(bool) override {
    ++confirmations;
    co_return true;
  }
  QCoro::Task<bool> promptNotificationsPermission() override { co_return false; }
  void showNotice(const QString& message) override { notices << message; }
};

void copyElsewhere(const QByteArray& text) {
  runProgram("xclip", {"-selection", "clipboard", "-i"}, text);
  // Returns once the clipboard reads back as the text. A timeout is not reported here; it shows in
  // the caller's wait for the history to grow.
  spinUntil([&] { return runProgram("xclip", {"-selection", "clipboard", "-o"}) == text; });
}

QStringList texts(const QList<ClipboardEntry>& entries) {
  QStringList all;
  // An entry without text becomes an empty string, so the list is as long as the history and an
  // unexpected image would not go unseen.
  for (const ClipboardEntry& e : entries) all << e.text().value_or("");
  return all;
}

TEST(EncryptionSwitch, OffThenOnLeavesExactlyTheCurrentClipboardEntryAndNoOldBoxFile) {
  QTemporaryDir dir(qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/switch-XXXXXX");
  PersistenceOptions options;
  options.appSupportFolder = dir.path() + "/Quorvane";
  options.preferencesPath = dir.path() + "/preferences.json";
  Result<std::unique_ptr<PersistenceService>> start = QCoro::waitFor(initPersistence(std::move(options)));
  ASSERT_TRUE(start.ok()) << start.error().message.toStdString();
  // Without a key there would be no encrypted box, and the file checks below would say nothing.
  ASSERT_FALSE((*start)->isInMemory()) << "the keyring gives a key";
  // Shared from here on: the container's override and this test both use it.
  std::shared_ptr<PersistenceService> persistence = std::move(*start);
  const QString folder = persistence->storeFolder();

  ProviderContainer container({persistenceProvider.overrideWith(persistence),
                               preferencesProvider.overrideWith(persistence->sharedPreferences())});
  setAppContainer(&container);
  HistoryNotifier& history = container.read(historyNotifierProvider);
  // Reading the provider is what creates the service, so it must come before the first copy.
  container.read(clipboardServiceProvider);  // capture from here on

  copyElsewhere("an older copy");
  // Each copy is awaited by itself, since a second one made too early could replace the first
  // before it was captured.
  ASSERT_TRUE(spinUntil([&] { return history.state().size() == 1; }));
  copyElsewhere("the current copy");
  ASSERT_TRUE(spinUntil([&] { return history.state().size() == 2; }));

  Confirming dialogs;
  setSettingsDialogs(&dialogs);
  SettingsSetters setters(container.read(settingsProvider), settingsDialogs(), programSettingsEffects(), systemClock());

  EXPECT_TRUE(QCoro::waitFor(setters.setHistoryEncryption(false)).ok()) << dialogs.notices.join("; ").toStdString();
  // Two entries went in and one is left: the switch drops the older copy and keeps what the
  // clipboard holds now.
  EXPECT_EQ(texts(history.state()), QStringList{"the current copy"});
  EXPECT_TRUE(QFileInfo::exists(folder + "/history_plain.pellik"));
  // The box's file name follows the mode, so each switch must create one file and remove the
  // other.
  EXPECT_FALSE(QFileInfo::exists(folder + "/history_enc.pellik"));

  EXPECT_TRUE(QCoro::waitFor(setters.setHistoryEncryption(true)).ok()) << dialogs.notices.join("; ").toStdString();
  EXPECT_EQ(texts(history.state()), QStringList{"the current copy"});
  EXPECT_TRUE(QFileInfo::exists(folder + "/history_enc.pellik"));
  EXPECT_FALSE(QFileInfo::exists(folder + "/history_plain.pellik")) << "no old box file";
  EXPECT_EQ(dialogs.confirmations, 2) << "one confirmation a switch";
  EXPECT_TRUE(container.read(settingsProvider).state().historyEncryption);

  // What the next start reads from the new box.
  EXPECT_EQ(texts(persistence->loadHistory()), QStringList{"the current copy"});

  // Both globals point at locals of this test and are cleared before those are destroyed.
  setSettingsDialogs(nullptr);
  setAppContainer(nullptr);
}

}  // namespace
}  // namespace quorvane
