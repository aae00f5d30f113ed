// The secure storage ("keychain") that holds the history key: a narrow
// interface, and its implementation over the Secret Service through
// qtkeychain.
#pragma once

#include "platform/result.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class SecureStorage {
 public:
  virtual ~SecureStorage() = default;

  // Reads the item's text. Fails with notFound only when the storage
  // answered that it holds no such item: only then may the caller put a new
  // value there. A storage that is locked, cannot be reached or refuses fails
  // with unavailable and its reason.
  virtual QCoro::Task<Result<QString>> read(const QString& key) = 0;

  // Writes the item; fails with the storage's reason.
  virtual QCoro::Task<Result<void>> write(const QString& key, const QString& value) = 0;
};

// The Secret Service (gnome-keyring, KWallet's Secret Service, ...) on the
// session bus. Items are stored under the service name "Quorvane" and the
// item key; qtkeychain's plain-text fallback into a settings file stays off,
// so a missing Secret Service is an error, never a key written to disk.
class SecretServiceStorage final : public SecureStorage {
 public:
  explicit SecretServiceStorage(QString service = QStringLiteral("Quorvane")) : service_(std::move(service)) {}

  QCoro::Task<Result<QString>> read(const QString& key) override;
  QCoro::Task<Result<void>> write(const QString& key, const QString& value) override;

 private:
  QString service_;
};

// Opens the Secret Service connection and session that SecretServiceStorage
// uses, on the keychain's thread, ahead of the first read: loading the
// library, connecting and agreeing the session's key take most of a first
// read's time (tens of milliseconds, most of it the key agreement), which
// can then pass while the program sets up. Reads and writes made meanwhile
// wait for it. Nothing is read or unlocked, so the user is never asked
// anything. `opened` runs on the keychain's thread once the session is
// open, or could not be opened (the next read then reports why). Works
// before the application object exists when it is the first use of the
// keychain's thread (see runOnKeychainThread), as at the program's start.
void prepareSecretService(std::function<void()> opened = {});

}  // namespace quorvane
