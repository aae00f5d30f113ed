/*
 * Keeps the history's encryption key as Base64 text in one item of the secure storage. A read
 * passes that text through the strict decoder, then checks the decoded length, and sorts a failure
 * into absent, malformed or unreachable. That sorting decides what follows: the first two let a
 * fresh random key be written, announced to the listeners and returned, while the last ends the
 * call with the item untouched.
 */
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

QString keyStatusName(Error::Kind kind) {
  switch (kind) {
    case Error::Kind::notFound: return QStringLiteral("HistoryEncryptionKeyStatus.missing");
    case Error::Kind::invalid: return QStringLiteral("HistoryEncryptionKeyStatus.invalid");
    case Error::Kind::failed:
    case Error::Kind::unavailable: break;
  }
  return QStringLiteral("HistoryEncryptionKeyStatus.storageUnavailable");
}

std::optional<QByteArray> decodeStrictBase64(const QString& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  qsizetype padding = 0;
  if (text.endsWith(QStringLiteral("==")))
    padding = 2;
  else if (text.endsWith(u'='))
    padding = 1;
  // At most the last two characters may be '=', so one further in fails here: for "A===" the loop
  // covers "A=" and stops at the '='. What passes is ASCII, so toLatin1 below loses nothing.
  for (qsizetype i = 0; i < text.size() - padding; ++i) {
    if (!isBase64Letter(text.at(i))) return std::nullopt;
  }
  auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // The unused bits before the padding must be zero, or two texts would name one key.
  if (decoded.decoded.toBase64() != text.toLatin1()) return std::nullopt;
  return std::move(decoded.decoded);
}

QCoro::Task<Result<HistoryKey>> HistoryEncryptionKeyStore::readKey() {
  const Result<QString> read = co_await storage_.read(kItemKey);
  if (!read) {
    // Passed on unlogged, since having no key is normal on a first run. Other kinds become
    // unavailable, which loadOrCreateKey never answers with a new key.
    if (read.error().kind == Error::Kind::notFound) co_return read.error();
    const QString message = QStringLiteral("Secure storage unavailable: ") + read.error().message;
    log().warning(message);
    co_return Error{message, Error::Kind::unavailable};
  }
  if (read->isEmpty())
    co_return Error{QStringLiteral("The secure storage holds an empty ") + kItemKey, Error::Kind::notFound};
  const std::optional<QByteArray> key = decodeStrictBase64(*read);
  if (!key) {
    const QString message = QStringLiteral("Invalid base64 for ") + kItemKey;
    log().warning(message);
    co_return Error{message, Error::Kind::invalid};
  }
  // 31, 32 and 33 bytes all encode to 44 characters, so only the decoded size tells them apart.
  if (key->size() != kHistoryKeyLength) {
    const QString message =
        QStringLiteral("Invalid key length for ") + kItemKey + QStringLiteral(": ") + QString::number(key->size());
    log().warning(message);
    co_return Error{message, Error::Kind::invalid};
  }
  co_return HistoryKey{*key};
}

QCoro::Task<Result<HistoryKey>> HistoryEncryptionKeyStore::loadOrCreateKey() {
  Result<HistoryKey> current = co_await readKey();
  // Past this point the error is notFound or invalid, so overwriting the item loses no usable key.
  if (current || current.error().kind == Error::Kind::unavailable) co_return current;
  QByteArray key(kHistoryKeyLength, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kHistoryKeyLength) != 1) {
    const QString message =
        QStringLiteral("Failed to persist key in secure storage: ") + QStringLiteral("no secure random bytes");
    log().warning(message);
    co_return Error{message, Error::Kind::unavailable};
  }
  const QString text = QString::fromLatin1(key.toBase64());
  if (const Result<void> written = co_await storage_.write(kItemKey, text); !written) {
    const QString message = QStringLiteral("Failed to persist key in secure storage: ") + written.error().message;
    log().warning(message);
    co_return Error{message, Error::Kind::unavailable};
  }
  // Listeners run in the order added, before the caller gets the key. One must not call
  // addListener, which could reallocate the vector being walked.
  for (const auto& listener : listeners_) listener(text);
  co_return HistoryKey{key, true, current.error().kind};
}

void HistoryEncryptionKeyStore::addListener(std::function<void(const QString&)> listener) {
  listeners_.push_back(std::move(listener));
}

}  // namespace quorvane
