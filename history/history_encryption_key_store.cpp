#include "history/history_encryption_key_store.h"

#include "platform/logging.h"

#include <openssl/rand.h>

namespace quorvane {

namespace {

Logger& log() { return Logger::get(QStringLiteral("HistoryEncryptionKeyStore")); }

bool isBase64Letter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/';
}

}  // namespace

QString toString(HistoryEncryptionKeyStatus status) {
  switch (status) {
    case HistoryEncryptionKeyStatus::available: return QStringLiteral("HistoryEncryptionKeyStatus.available");
    case HistoryEncryptionKeyStatus::missing: return QStringLiteral("HistoryEncryptionKeyStatus.missing");
    case HistoryEncryptionKeyStatus::invalid: return QStringLiteral("HistoryEncryptionKeyStatus.invalid");
    case HistoryEncryptionKeyStatus::storageUnavailable:
      return QStringLiteral("HistoryEncryptionKeyStatus.storageUnavailable");
  }
  return QStringLiteral("HistoryEncryptionKeyStatus.invalid");
}

std::optional<QByteArray> decodeStrictBase64(const QString& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  qsizetype padding = 0;
  if (text.endsWith(QStringLiteral("==")))
    padding = 2;
  else if (text.endsWith(u'='))
    padding = 1;
  for (qsizetype i = 0; i < text.size() - padding; ++i) {
    if (!isBase64Letter(text.at(i))) return std::nullopt;
  }
  auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // The unused bits before the padding must be zero, or two texts would name one key.
  if (decoded.decoded.toBase64() != text.toLatin1()) return std::nullopt;
  return std::move(decoded.decoded);
}

QCoro::Task<HistoryEncryptionKeyResult> HistoryEncryptionKeyStore::readKey() {
  const SecureStorage::ReadResult read = co_await storage_.read(kItemKey);
  switch (read.outcome) {
    case SecureStorage::ReadResult::Outcome::failed:
      log().warning(QStringLiteral("Secure storage unavailable: ") + read.error);
      co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::storageUnavailable};
    case SecureStorage::ReadResult::Outcome::absent:
      co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::missing};
    case SecureStorage::ReadResult::Outcome::found: break;
  }
  if (read.value.isEmpty()) co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::missing};
  const std::optional<QByteArray> key = decodeStrictBase64(read.value);
  if (!key) {
    log().warning(QStringLiteral("Invalid base64 for ") + kItemKey);
    co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::invalid};
  }
  if (key->size() != kHistoryKeyLength) {
    log().warning(QStringLiteral("Invalid key length for ") + kItemKey + QStringLiteral(": ") +
                  QString::number(key->size()));
    co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::invalid};
  }
  co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::available, *key};
}

QCoro::Task<HistoryEncryptionKeyResult> HistoryEncryptionKeyStore::loadOrCreateKey() {
  HistoryEncryptionKeyResult current = co_await readKey();
  if (current.status == HistoryEncryptionKeyStatus::available ||
      current.status == HistoryEncryptionKeyStatus::storageUnavailable) {
    co_return current;
  }
  QByteArray key(kHistoryKeyLength, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kHistoryKeyLength) != 1) {
    log().warning(QStringLiteral("Failed to persist key in secure storage: ") +
                  QStringLiteral("no secure random bytes"));
    co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::storageUnavailable};
  }
  const QString text = QString::fromLatin1(key.toBase64());
  if (const auto error = co_await storage_.write(kItemKey, text)) {
    log().warning(QStringLiteral("Failed to persist key in secure storage: ") + *error);
    co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::storageUnavailable};
  }
  for (const auto& listener : listeners_) listener(text);
  co_return HistoryEncryptionKeyResult{HistoryEncryptionKeyStatus::available, key, true, current.status};
}

void HistoryEncryptionKeyStore::addListener(std::function<void(const QString&)> listener) {
  listeners_.push_back(std::move(listener));
}

}  // namespace quorvane
