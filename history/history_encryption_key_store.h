// The key that encrypts the history box lives in the secure storage, never in
// a file. This store reads it, checks it, and makes a new one only when the
// storage answers that there is none (or what it holds is not a key).
#pragma once

#include "history/secure_storage.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvane {

enum class HistoryEncryptionKeyStatus { available, missing, invalid, storageUnavailable };

// "HistoryEncryptionKeyStatus." + member name.
QString toString(HistoryEncryptionKeyStatus status);

struct HistoryEncryptionKeyResult {
  HistoryEncryptionKeyStatus status = HistoryEncryptionKeyStatus::missing;
  // The 32 key bytes; empty unless the status is available.
  QByteArray key;
  // The key was made by this call, replacing nothing or a stored value that
  // was not a key; a history box encrypted before cannot be read with it.
  bool created = false;
  // Why a key was made: missing or invalid. Meaningful only when created.
  HistoryEncryptionKeyStatus replaced = HistoryEncryptionKeyStatus::missing;
};

inline constexpr int kHistoryKeyLength = 32;

class HistoryEncryptionKeyStore {
 public:
  // The item that holds the Base64 text of the key.
  static inline const QString kItemKey = QStringLiteral("history_encryption_key_v1");

  // The storage must outlive the store.
  explicit HistoryEncryptionKeyStore(SecureStorage& storage) : storage_(storage) {}

  // missing: no item, or an empty one; invalid: not strict Base64, or not 32
  // bytes (both logged); storageUnavailable: the storage failed or is locked.
  QCoro::Task<HistoryEncryptionKeyResult> readKey();

  // readKey, and when it is missing or invalid a new random key, written to the
  // storage before it is returned. A storage that is unavailable never leads
  // to a new key; a new key that cannot be written is dropped
  // (storageUnavailable).
  QCoro::Task<HistoryEncryptionKeyResult> loadOrCreateKey();

  // Called with the new Base64 text whenever a new key was written.
  void addListener(std::function<void(const QString&)> listener);

 private:
  SecureStorage& storage_;
  std::vector<std::function<void(const QString&)>> listeners_;
};

// Strict standard Base64: the standard alphabet, padding to a multiple of
// four, nothing else (no white space, no URL-safe letters). Returns none when
// the text is not such a text.
std::optional<QByteArray> decodeStrictBase64(const QString& text);

}  // namespace quorvane
