// The secure storage ("keychain") that holds the history key: a narrow
// interface, and its implementation over the Secret Service through
// qtkeychain.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

class SecureStorage {
 public:
  virtual ~SecureStorage() = default;

  struct ReadResult {
    enum class Outcome {
      found,   // value holds the stored text
      absent,  // the storage answered that it holds no such item
      failed,  // the storage could not be asked, or refused: error says why
    };
    Outcome outcome = Outcome::failed;
    QString value;
    QString error;
  };

  // Reads the item. A storage that is locked or cannot be reached is `failed`,
  // never `absent`: only `absent` allows the caller to put a new value there.
  virtual QCoro::Task<ReadResult> read(const QString& key) = 0;

  // Writes the item; returns the error text, or none on success.
  virtual QCoro::Task<std::optional<QString>> write(const QString& key, const QString& value) = 0;
};

// The Secret Service (gnome-keyring, KWallet's Secret Service, ...) on the
// session bus. Items are stored under the service name "Quorvane" and the
// item key; qtkeychain's plain-text fallback into a settings file stays off,
// so a missing Secret Service is an error, never a key written to disk.
class SecretServiceStorage final : public SecureStorage {
 public:
  explicit SecretServiceStorage(QString service = QStringLiteral("Quorvane")) : service_(std::move(service)) {}

  QCoro::Task<ReadResult> read(const QString& key) override;
  QCoro::Task<std::optional<QString>> write(const QString& key, const QString& value) override;

 private:
  QString service_;
};

}  // namespace quorvane
