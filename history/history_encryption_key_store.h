// The key that encrypts the history box lives in the secure storage, never in
// a file. This store reads it, checks it, and makes a new one only when the
// storage answers that there is none (or what it holds is not a key).
#pragma once

#include "history/secure_storage.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvane {

// A key read from, or made in, the secure storage.
struct HistoryKey {
  // The 32 key bytes.
  QByteArray bytes;
  // The key was made by this call, replacing nothing or a stored value that
  // was not a key; a history box encrypted before cannot be read with it.
  bool created = false;
  // Why a key was made: none was stored (notFound) or what was stored is not
  // a key (invalid). Meaningful only when created.
  Error::Kind replaced = Error::Kind::notFound;
};

// "HistoryEncryptionKeyStatus." and the name of the key's state that a
// failure of the store stands for: "missing" (notFound), "invalid", or
// "storageUnavailable" (any other).
QString keyStatusName(Error::Kind kind);

inline constexpr int kHistoryKeyLength = 32;

class HistoryEncryptionKeyStore {
 public:
  // The item that holds the Base64 text of the key.
  static inline const QString kItemKey = QStringLiteral("history_encryption_key_v1");

  // The storage must outlive the store.
  explicit HistoryEncryptionKeyStore(SecureStorage& storage) : storage_(storage) {}

  // The stored key. Fails with notFound when there is no item, or an empty
  // one; invalid when it is not strict Base64, or not 32 bytes (both logged);
  // unavailable when the storage failed or is locked (logged).
  QCoro::Task<Result<HistoryKey>> readKey();

  // readKey, and when it finds no key or an invalid one a new random key,
  // written to the storage before it is returned. A storage that is
  // unavailable never leads to a new key; a new key that cannot be written
  // is dropped. Fails only with unavailable.
  QCoro::Task<Result<HistoryKey>> loadOrCreateKey();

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
