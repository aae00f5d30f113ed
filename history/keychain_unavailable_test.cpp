// The history key when the Secret Service cannot give it: locked, or not
// there at all. Neither case may lead to a new key.
#include "history/history_encryption_key_store.h"
#include "history/persistence_test_support.h"

#include "platform/logging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

QStringList keyStoreWarnings;
// Every record of the key store's logger, as "LEVEL message".
QStringList keyStoreLog;
const QString kWaitingLine = QStringLiteral("INFO Waiting for the keyring to be unlocked");

Result<HistoryKey> loadOrCreate() {
  keyStoreWarnings.clear();
  keyStoreLog.clear();
  setRootListener([](const LogRecord& r) {
    if (r.loggerName != QStringLiteral("HistoryEncryptionKeyStore")) return;
    keyStoreLog.append((r.level == LogLevel::Info ? QStringLiteral("INFO ") : QStringLiteral("OTHER ")) + r.message);
    if (r.level == LogLevel::Warning) keyStoreWarnings.append(r.message);
  });
  SecretServiceStorage storage;
  HistoryEncryptionKeyStore keys(storage);
  Result<HistoryKey> result = QCoro::waitFor(keys.loadOrCreateKey());
  setRootListener({});
  return result;
}

void expectUnavailable(const Result<HistoryKey>& result) {
  ASSERT_FALSE(result.ok()) << "no key, made or read";
  EXPECT_EQ(result.error().kind, Error::Kind::unavailable);
  ASSERT_FALSE(keyStoreWarnings.isEmpty());
  EXPECT_TRUE(keyStoreWarnings.first().startsWith(QStringLiteral("Secure storage unavailable: ")))
      << keyStoreWarnings.first().toStdString();
}

bool secretServiceRuns() {
  return QDBusConnection::sessionBus().interface() &&
         QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

void lockKeychain() {
  QDBusMessage lock = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
      QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
  lock << QVariant::fromValue(
      QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(lock);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// The build tells each binary its world (QV_WITH_SECRET_SERVICE): one runs
// with gnome-keyring on a private bus, the other with no bus at all. A
// world that is not as promised fails the test; it never skips it.
#if QV_WITH_SECRET_SERVICE
TEST(KeychainUnavailable, AKeychainLockedAfterTheKeyWasMadeGetsNoNewKey) {
  ASSERT_TRUE(secretServiceRuns()) << "this binary runs with a Secret Service";
  const Result<HistoryKey> made = loadOrCreate();
  ASSERT_TRUE(made.ok());
  EXPECT_FALSE(keyStoreLog.contains(kWaitingLine)) << "an unlocked keyring is not waited for";
  lockKeychain();
  expectUnavailable(loadOrCreate());
  EXPECT_TRUE(keyStoreLog.contains(kWaitingLine)) << keyStoreLog.join('\n').toStdString();
}
#else
TEST(KeychainUnavailable, NoSecretServiceIsUnavailable) {
  ASSERT_FALSE(secretServiceRuns()) << "this binary runs without a Secret Service";
  expectUnavailable(loadOrCreate());
}
#endif

// Encryption on and no key to be had: the history stays in memory for the
// run, and nothing of it is written unencrypted.
TEST(KeychainUnavailable, TheHistoryStaysInMemoryAndNeverGoesToThePlainBox) {
  using namespace quorvane::testing;
  // With a Secret Service: a key exists and the keychain is locked (an
  // earlier test may have locked it already).
  ASSERT_EQ(secretServiceRuns(), bool(QV_WITH_SECRET_SERVICE));
  if (QV_WITH_SECRET_SERVICE && loadOrCreate().ok()) {
    lockKeychain();
  }
  Folders folders;
  LogCapture log;
  pellik::Pellik engine;
  auto service = start(folders, engine, true);
  ASSERT_TRUE(service);
  EXPECT_TRUE(service->isInMemory());
  EXPECT_TRUE(
      log.contains("PersistenceService: History encryption requested but key unavailable "
                   "(HistoryEncryptionKeyStatus.storageUnavailable); keeping the history in memory"))
      << log.all().toStdString();

  HistoryNotifier notifier(*service);
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("my password")).ok());
  ASSERT_TRUE(copy(*service, notifier, QStringLiteral("more")).ok());
  EXPECT_EQ(texts(notifier.state()), (QStringList{"more", "my password"}));
  EXPECT_FALSE(QFile::exists(folders.file("history_plain.pellik")));
  EXPECT_FALSE(QFile::exists(folders.file("history_enc.pellik")));

  // Switching encryption on again while the key is still out of reach keeps
  // it that way too.
  QCoro::waitFor(service->resetHistoryStore(true));
  EXPECT_TRUE(service->isInMemory());
  EXPECT_FALSE(QFile::exists(folders.file("history_plain.pellik")));
  EXPECT_EQ(texts(service->loadHistory()), (QStringList{"more", "my password"}));
}

}  // namespace
}  // namespace quorvane
