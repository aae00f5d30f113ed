// The one owner of the preferences store, the images folder and the history
// box. Built once at start-up by initPersistence; the history notifier, the
// clear flow, the encryption setting and capture reach the store only
// through it. When the box cannot be opened, the history lives in memory for
// the run and the program keeps working.
#pragma once

#include "history/history_box.h"
#include "history/history_encryption_key_store.h"
#include "history/history_store.h"
#include "history/secure_storage.h"

#include "platform/preferences_store.h"

#include "history/pellik_engine.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class QSocketNotifier;

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

struct PersistenceOptions {
  // Empty: the user's data folder joined with "Quorvane" (~/.local/share/Quorvane).
  QString appSupportFolder;
  // Empty: PreferencesStore::defaultPath().
  QString preferencesPath;
  // An already open store to use instead of opening preferencesPath.
  std::shared_ptr<PreferencesStore> preferences;
  // None: the Secret Service. Must outlive the service.
  SecureStorage* secureStorage = nullptr;
  // None: the program's engine, pellik::pellik(). Must outlive the service.
  pellik::Pellik* engine = nullptr;
  // Called with the saved "locale" (none when unset or not a text) so that
  // the interface language follows it; may be empty.
  std::function<void(const std::optional<QString>&)> applyLocale;
};

class PersistenceService final : public HistoryStore {
 public:
  static inline const QString kEncryptedBoxName = QStringLiteral("history_enc");
  static inline const QString kPlainBoxName = QStringLiteral("history_plain");

  ~PersistenceService() override;

  PreferencesStore& preferences() { return *preferences_; }
  // Shared with the settings, which read and write the same store.
  const std::shared_ptr<PreferencesStore>& sharedPreferences() const { return preferences_; }
  QString imagesFolder() const override { return imagesFolder_; }
  // Creates the images folder (0700) when it is missing; fails when it cannot.
  Result<void> ensureImagesFolder() const;
  const QString& storeFolder() const { return storeFolder_; }
  // None in in-memory mode.
  HistoryBox* historyBox() { return box_ ? &*box_ : nullptr; }
  bool isInMemory() const { return !box_; }

  // The id for a new entry: one past the last one handed out (see
  // HistoryBox::peekNextId), or past the highest in-memory id. Fails, after
  // logging why, when no id can be had (the box cannot be read, or every id
  // is taken): nothing may then be stored for the copy.
  Result<qint64> nextEntryId();

  // HistoryStore: the stored history, or the in-memory one.
  QList<ClipboardEntry> loadHistory() override;
  QCoro::Task<Result<void>> saveHistory(HistorySave save) override;

  // Switches the store when the encryption setting changes: deletes both
  // history boxes, opens the one the setting asks for and moves any
  // in-memory history into it. With encryption asked for and no key to be
  // had, the history stays in memory rather than going to a plain box.
  QCoro::Task<void> resetHistoryStore(bool encrypt);

  // Writes the in-memory history into the open box and empties it.
  void moveMemoryHistoryIntoStore();

  // Compacts the open box; a failure is logged.
  void compactHistoryBox();
  // The same, as the clear flow names it.
  void startCompaction();

 private:
  friend QCoro::Task<Result<std::unique_ptr<PersistenceService>>> initPersistence(PersistenceOptions options);
  PersistenceService() = default;

  QCoro::Task<void> openHistoryStore(bool encrypt);
  void prepareEngine();
  void serveInspector();
  QCoro::Task<std::shared_ptr<pellik::Box>> openBox(const QString& name,
                                                    std::shared_ptr<const pellik::BoxCipher> cipher);
  QCoro::Task<std::shared_ptr<pellik::Box>> openEncryptedBox();
  QCoro::Task<void> openStoreBox(bool encrypt);

  std::shared_ptr<PreferencesStore> preferences_;
  std::unique_ptr<SecureStorage> ownedSecureStorage_;
  SecureStorage* secureStorage_ = nullptr;
  std::unique_ptr<HistoryEncryptionKeyStore> keys_;
  pellik::Pellik* engine_ = nullptr;
  QString appSupportFolder_;
  QString imagesFolder_;
  QString storeFolder_;
  bool engineInitialised_ = false;
  // At start nothing else uses the engine yet: the box file is then read on
  // a thread of its own while the event loop goes on (see openBox).
  bool readBoxBeside_ = false;
  std::optional<HistoryBox> box_;
  QList<ClipboardEntry> memoryEntries_;
  qint64 memoryLastId_ = 0;
  std::unique_ptr<QSocketNotifier> inspectorNotifier_;
};

// Whether the stored setting keeps the history encrypted (the default).
bool historyEncrypted(const PreferencesStore& preferences);

// History work of the start that needs neither the application object nor
// the engine, begun before them by the program: when the history is kept
// encrypted, the Secret Service session for the key's read is opened on the
// keychain's thread (prepareSecretService), so that the key is back soon
// after initPersistence asks for it.
void prepareHistoryStart(const PreferencesStore& preferences);

// Loads the cryptographic library's configuration and the tables that the
// history box's cipher takes for its first write; any thread may do it, and
// doing it there keeps it off the first capture. (The box's open needs
// none of it where the processor has AES instructions.)
void prepareHistoryCipher();

// Start-up: opens the preferences, applies the saved language, writes the
// missing defaults, sets up the images folder and opens the history store,
// encrypted unless the setting says otherwise, falling back to an in-memory
// history. Fails only when the preferences store cannot be opened, with the
// store's error (which names the file and why): start-up ends then, saying
// that the preferences store could not be initialised.
QCoro::Task<Result<std::unique_ptr<PersistenceService>>> initPersistence(PersistenceOptions options = {});

}  // namespace quorvane
