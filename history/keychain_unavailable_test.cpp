// The history key when the Secret Service cannot give it: locked, or not
// there at all. Neither case may lead to a new key.
#include "history/history_encryption_key_store.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

QStringList keyStoreWarnings;

HistoryEncryptionKeyResult loadOrCreate() {
  keyStoreWarnings.clear();
  setRootListener([](const LogRecord& r) {
    if (r.loggerName == QStringLiteral("HistoryEncryptionKeyStore")) keyStoreWarnings.append(r.message);
  });
  SecretServiceStorage storage;
  HistoryEncryptionKeyStore keys(storage);
  HistoryEncryptionKeyResult result = QCoro::waitFor(keys.loadOrCreateKey());
  setRootListener({});
  return result;
}

void expectUnavailable(const HistoryEncryptionKeyResult& result) {
  EXPECT_EQ(result.status, HistoryEncryptionKeyStatus::storageUnavailable);
  EXPECT_TRUE(result.key.isEmpty());
  EXPECT_FALSE(result.created);
  ASSERT_FALSE(keyStoreWarnings.isEmpty());
  EXPECT_TRUE(keyStoreWarnings.first().startsWith(QStringLiteral("Secure storage unavailable: ")))
      << keyStoreWarnings.first().toStdString();
}

bool secretServiceRuns() {
  return QDBusConnection::sessionBus().interface() &&
         QDBusConnection::sessionBus().interface()->isServiceRegistered(
             QStringLiteral("org.freedesktop.secrets"));
}

TEST(KeychainUnavailable, AKeychainLockedAfterTheKeyWasMadeGetsNoNewKey) {
  if (!secretServiceRuns()) GTEST_SKIP() << "runs in the binary with a Secret Service";
  const HistoryEncryptionKeyResult made = loadOrCreate();
  ASSERT_EQ(made.status, HistoryEncryptionKeyStatus::available);

  QDBusMessage lock = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
      QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
  lock << QVariant::fromValue(QList<QDBusObjectPath>{
      QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
  const QDBusMessage reply = QDBusConnection::sessionBus().call(lock);
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

  expectUnavailable(loadOrCreate());
}

TEST(KeychainUnavailable, NoSecretServiceIsUnavailable) {
  if (secretServiceRuns()) GTEST_SKIP() << "runs in the binary without a Secret Service";
  expectUnavailable(loadOrCreate());
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
