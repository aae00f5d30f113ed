// The secure storage ("keychain") that holds the history key: a narrow
// interface, and its implementation over the Secret Service through
// qtkeychain.
#pragma once

#include "platform/result.h"

#include <QString>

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

}  // namespace quorvane
