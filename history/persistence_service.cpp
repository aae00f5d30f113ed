#include "history/persistence_service.h"

#include "history/entry_adapters.h"
#include "history/entry_regions.h"

#include "platform/logging.h"
#include "platform/private_folder.h"
#include "settings/settings_preferences.h"

#include "pellik/aes_box_cipher.h"
#include "pellik/debugger_service.h"
#include "pellik/storage_error.h"

#include <openssl/evp.h>

#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

namespace quorvane {

namespace {

Logger& log() { return Logger::get(QStringLiteral("PersistenceService")); }

// The folder, with its parents, readable by its owner only: it holds the
// user's history.
bool makePrivateFolder(const QString& path) {
  if (!makePrivateFolders(path)) return false;
  return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

// A completed capture must survive a power cut, not only a killed process:
// every write of the history box reaches the device before it counts.
constexpr pellik::BoxOptions kHistoryBoxOptions{.syncWrites = true};

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// Awaiting it runs `work` on a thread of its own and resumes the awaiting
// coroutine on its own thread's event loop with what the work returned or
// raised. Destroyed before that (the coroutine was ended), it waits for the
// thread first. When no thread can be had (the system's limit of threads,
// or no memory for its stack), the work is done on the awaiting thread
// instead, which then waits for it.
template <typename T>
class OnThreadOfItsOwn {
 public:
  explicit OnThreadOfItsOwn(std::function<T()> work)
      : home_(std::make_unique<QObject>()), state_(std::make_shared<State>()) {
    state_->work = std::move(work);
  }
  ~OnThreadOfItsOwn() {
    if (thread_.joinable()) thread_.join();
  }
  OnThreadOfItsOwn(OnThreadOfItsOwn&&) = default;
  OnThreadOfItsOwn& operator=(OnThreadOfItsOwn&&) = delete;

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> awaiting) {
    // home_ outlives the thread (the destructor joins it first), and a call
    // still queued for it when it goes is dropped with it.
    try {
      thread_ = std::thread([state = state_, home = home_.get(), awaiting] {
        run(*state);
        QMetaObject::invokeMethod(
            home, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
      });
    } catch (const std::system_error& error) {
      log().warning(QStringLiteral("Could not start a thread to read the history box, reading it on this one: ") +
                    errorText(error));
      run(*state_);
      return false;
    }
    return true;
  }
  T await_resume() {
    if (thread_.joinable()) thread_.join();
    if (state_->error) std::rethrow_exception(state_->error);
    return std::move(*state_->result);
  }

 private:
  struct State {
    std::function<T()> work;
    std::optional<T> result;
    std::exception_ptr error;
  };

  static void run(State& state) {
    try {
      state.result.emplace(state.work());
    } catch (...) {
      state.error = std::current_exception();
    }
  }

  std::unique_ptr<QObject> home_;  // on the awaiting thread
  std::shared_ptr<State> state_;
  std::thread thread_;
};

qint64 highestId(const QList<ClipboardEntry>& entries) {
  qint64 highest = 0;
  for (const auto& entry : entries) highest = std::max(highest, entry.id());
  return highest;
}

QList<qint64> idsOf(const QList<ClipboardEntry>& entries) {
  QList<qint64> ids(entries.size());
  qint64* out = ids.data();
  for (const auto& entry : entries) *out++ = entry.id();
  return ids;
}

}  // namespace

PersistenceService::~PersistenceService() {
  if (box_) {
    try {
      box_->box().close();
    } catch (const std::exception&) {
      // Closing at exit: the box file is complete after every write anyway.
    }
  }
}

// Builds that serve the storage inspector answer it on this loop, the
// engine's thread; in the others there is nothing to watch.
void PersistenceService::serveInspector() {
  pellik::DebuggerService& inspector = pellik::defaultDebuggerService();
  const int fd = inspector.pollDescriptor();
  if (fd < 0) return;
  inspectorNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(inspectorNotifier_.get(), &QSocketNotifier::activated, [&inspector] { inspector.pump(0); });
}

Result<void> PersistenceService::ensureImagesFolder() const {
  if (!makePrivateFolder(imagesFolder_))
    return Error{QStringLiteral("Could not create the images folder ") + imagesFolder_};
  return {};
}

void PersistenceService::prepareEngine() {
  if (!makePrivateFolder(storeFolder_)) {
    throw pellik::StorageError("Could not create the folder " + storeFolder_.toStdString());
  }
  if (!engineInitialised_) {
    engine_->initStorageEngine(storeFolder_.toStdString());
    engineInitialised_ = true;
  }
  registerEntryAdapters(*engine_);
}

// Opens "history_enc" under the key from the keychain. When no key can be
// had, returns none: the caller keeps the history in memory then, since
// writing it to a plain box would drop the encryption the user asked for
// without telling them.
QCoro::Task<std::shared_ptr<pellik::Box>> PersistenceService::openEncryptedBox() {
  const Result<HistoryKey> key = co_await keys_->loadOrCreateKey();
  if (!key) {
    log().warning(QStringLiteral("History encryption requested but key unavailable (") +
                  keyStatusName(key.error().kind) +
                  QStringLiteral("); keeping the history in memory for this run instead of "
                                 "writing it unencrypted."));
    co_return std::shared_ptr<pellik::Box>();
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(key->bytes.constData());
  auto cipher = std::make_shared<pellik::AesBoxCipher>(
      std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(key->bytes.size())));
  std::shared_ptr<pellik::Box> box = co_await openBox(kEncryptedBoxName, std::move(cipher));
  const pellik::RecoveryReport& recovery = box->recovery();
  if (recovery.bytesSetAside > 0) {
    const QString sideFile = QString::fromStdString(recovery.sideFile);
    if (key->created) {
      log().warning(QStringLiteral("A new history encryption key was made; the history "
                                   "encrypted under the previous key (%1 bytes) was kept in ")
                        .arg(recovery.bytesSetAside) +
                    sideFile);
    } else {
      log().warning(QStringLiteral("Part of the history box could not be read (%1 bytes); it was "
                                   "kept in ")
                        .arg(recovery.bytesSetAside) +
                    sideFile);
    }
  }
  co_return box;
}

// Opens the box `name`. At start the file is read, checked, decrypted and
// decoded on a thread of its own (tens of milliseconds for a long history),
// while the event loop goes on with the rest of the start, and the box is
// then opened from what it read on the engine's thread; later, while other
// parts use the engine, on the engine's thread at once. Raises the engine's
// errors either way.
QCoro::Task<std::shared_ptr<pellik::Box>> PersistenceService::openBox(const QString& name,
                                                                      std::shared_ptr<const pellik::BoxCipher> cipher) {
  if (!readBoxBeside_) {
    std::shared_ptr<pellik::Box> box = engine_->openBox(name.toStdString(), std::move(cipher), kHistoryBoxOptions);
    // The entries were decoded on this thread, which lives on.
    EntryRegions::finishFilling();
    co_return box;
  }
  pellik::Pellik* engine = engine_;
  OnThreadOfItsOwn<std::unique_ptr<pellik::PendingBox>> reading(
      [engine, boxName = name.toStdString(), cipher = std::move(cipher)] {
        return engine->loadBox(boxName, cipher, kHistoryBoxOptions);
      });
  std::unique_ptr<pellik::PendingBox> read = co_await std::move(reading);
  // Without a thread of its own the read ran here.
  EntryRegions::finishFilling();
  co_return engine_->adoptBox(std::move(read));
}

// Leaves box_ empty when the key is unavailable; errors of the engine are
// thrown to the caller.
QCoro::Task<void> PersistenceService::openStoreBox(bool encrypt) {
  if (encrypt) {
    std::shared_ptr<pellik::Box> box = co_await openEncryptedBox();
    if (box) box_.emplace(std::move(box));
  } else {
    std::shared_ptr<pellik::Box> box = co_await openBox(kPlainBoxName, nullptr);
    box_.emplace(std::move(box));
  }
}

QCoro::Task<void> PersistenceService::openHistoryStore(bool encrypt) {
  try {
    storeFolder_ = appSupportFolder_ + QStringLiteral("/pellik");
    prepareEngine();
    co_await openStoreBox(encrypt);
  } catch (const std::exception& error) {
    log().warning(QStringLiteral("Pellik history store initialization failed, keeping in-memory history for now: ") +
                  errorText(error));
    box_.reset();
    engineInitialised_ = false;
  }
}

Result<qint64> PersistenceService::nextEntryId() {
  if (!box_) {
    if (memoryLastId_ >= kMaxStoredId) {
      const QString message = QStringLiteral("Failed to hand out an entry id: No entry ids left");
      log().warning(message);
      return Error{message};
    }
    return ++memoryLastId_;
  }
  qint64 id = 0;
  try {
    id = box_->peekNextId();
  } catch (const std::exception& error) {
    const QString message = QStringLiteral("Failed to hand out an entry id: ") + errorText(error);
    log().warning(message);
    return Error{message};
  }
  try {
    box_->setNextId(id);
  } catch (const std::exception& error) {
    // The order still keeps the next id past this one once the entry is saved.
    log().warning(QStringLiteral("Failed to store the last entry id: ") + errorText(error));
  }
  return id;
}

QList<ClipboardEntry> PersistenceService::loadHistory() { return box_ ? box_->loadEntries() : memoryEntries_; }

QCoro::Task<Result<void>> PersistenceService::saveHistory(HistorySave save) {
  if (!box_) {
    memoryEntries_ = save.entries;
    memoryLastId_ = save.entries.isEmpty() ? 0 : std::max(memoryLastId_, highestId(save.entries));
    co_return {};
  }
  try {
    std::optional<QList<qint64>> order;
    if (save.withOrder) {
      order = save.order.size() == save.entries.size() ? save.order : idsOf(save.entries);
    }
    box_->saveSnapshot(order, save.removedIds, save.emptied, save.written);
  } catch (const std::exception& error) {
    log().warning(QStringLiteral("Failed to save the history: ") + errorText(error));
    co_return Error{errorText(error)};
  }
  co_return {};
}

QCoro::Task<void> PersistenceService::resetHistoryStore(bool encrypt) {
  if (storeFolder_.isEmpty()) storeFolder_ = appSupportFolder_ + QStringLiteral("/pellik");
  try {
    prepareEngine();
    for (const QString& name : {kEncryptedBoxName, kPlainBoxName}) {
      try {
        if (box_ && box_->name() == name.toStdString()) box_->box().close();
        engine_->deleteBoxFiles(name.toStdString());
      } catch (const std::exception& error) {
        // The reset goes on: a box that cannot be deleted is opened again
        // below or fails there. But its history is still on disk (perhaps
        // unencrypted), which the user must be able to learn.
        log().warning(QStringLiteral("Failed to delete the history box ") + name + QStringLiteral(": ") +
                      errorText(error));
      }
    }
    box_.reset();
    co_await openStoreBox(encrypt);
  } catch (const std::exception& error) {
    log().warning(QStringLiteral("Failed to reset Pellik history store: ") + errorText(error));
    box_.reset();
  }
  moveMemoryHistoryIntoStore();
}

void PersistenceService::moveMemoryHistoryIntoStore() {
  if (!box_ || memoryEntries_.isEmpty()) return;
  try {
    box_->replaceAll(memoryEntries_);
    box_->setNextId(highestId(memoryEntries_));
    memoryEntries_.clear();
    memoryLastId_ = 0;
  } catch (const std::exception& error) {
    // The box does not hold the history: reading it would show an empty
    // one and later saves would write only what is new. The history stays
    // in memory instead, whole.
    log().warning(QStringLiteral("Failed to move the in-memory history into the store, keeping it in memory: ") +
                  errorText(error));
    try {
      box_->box().close();
    } catch (const std::exception&) {
    }
    box_.reset();
  }
}

void PersistenceService::compactHistoryBox() {
  if (!box_) return;
  try {
    box_->removeUnlisted();
    box_->box().compact();
  } catch (const std::exception& error) {
    log().warning(QStringLiteral("Failed to compact Pellik history box: ") + errorText(error));
  }
}

void PersistenceService::startCompaction() { compactHistoryBox(); }

bool historyEncrypted(const PreferencesStore& preferences) {
  return preferences.getBool(QStringLiteral("history_encryption")).value_or(true);
}

void prepareHistoryStart(const PreferencesStore& preferences) {
  if (historyEncrypted(preferences)) prepareSecretService();
}

void prepareHistoryCipher() {
  const unsigned char nothing[32] = {};
  if (EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new()) {
    EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, nothing, nullptr, 0);
    EVP_CIPHER_CTX_free(context);
  }
}

QCoro::Task<Result<std::unique_ptr<PersistenceService>>> initPersistence(PersistenceOptions options) {
  std::unique_ptr<PersistenceService> service(new PersistenceService());
  if (options.preferences) {
    service->preferences_ = options.preferences;
  } else {
    const QString preferencesPath =
        options.preferencesPath.isEmpty() ? PreferencesStore::defaultPath() : options.preferencesPath;
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(preferencesPath);
    if (!opened) co_return opened.error();
    service->preferences_ = std::move(*opened);
  }
  PreferencesStore& preferences = *service->preferences_;
  if (options.applyLocale) options.applyLocale(preferences.getString(QStringLiteral("locale")));
  if (const Result<void> written = writeMissingDefaults(preferences); !written) {
    log().warning(QStringLiteral("Failed to write the default preferences: ") + written.error().message);
  }

  service->appSupportFolder_ =
      options.appSupportFolder.isEmpty()
          ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quorvane")
          : options.appSupportFolder;
  service->imagesFolder_ = service->appSupportFolder_ + QStringLiteral("/images");
  if (const Result<void> made = service->ensureImagesFolder(); !made) log().warning(made.error().message);

  if (options.secureStorage) {
    service->secureStorage_ = options.secureStorage;
  } else {
    service->ownedSecureStorage_ = std::make_unique<SecretServiceStorage>();
    service->secureStorage_ = service->ownedSecureStorage_.get();
  }
  service->keys_ = std::make_unique<HistoryEncryptionKeyStore>(*service->secureStorage_);
  service->engine_ = options.engine ? options.engine : &pellik::pellik();
  if (!options.engine) service->serveInspector();

  const bool encrypt = historyEncrypted(preferences);
  service->readBoxBeside_ = true;
  co_await service->openHistoryStore(encrypt);
  service->readBoxBeside_ = false;
  co_return std::move(service);
}

}  // namespace quorvane
