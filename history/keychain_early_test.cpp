// The keychain's session opened before the application object exists, as
// the program opens it: against a real Secret Service (gnome-keyring on the
// test's private session bus). The binary's main opens it first, then makes
// the application; at the end the application's end must stop the keychain's
// thread, or the process would not end cleanly.
#include "history/secure_storage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <future>

namespace quorvane {
namespace {

const QString kItem = QStringLiteral("keychain_early_test_item");

// What Qt printed while the keychain's thread ran before the application.
QStringList gEarlyMessages;

void recordEarly(QtMsgType, const QMessageLogContext&, const QString& message) { gEarlyMessages.append(message); }

QString readBack(SecretServiceStorage& storage) {
  const Result<QString> read = QCoro::waitFor(storage.read(kItem));
  return read ? *read : QStringLiteral("(failed: %1)").arg(read.error().message);
}

TEST(KeychainEarlySession, RunningBeforeTheApplicationSaysNothing) {
  EXPECT_TRUE(gEarlyMessages.isEmpty()) << gEarlyMessages.join(u'\n').toStdString();
}

TEST(KeychainEarlySession, ReadsAndWritesAfterAndDuringTheEarlySessionReachTheKeychain) {
  SecretServiceStorage storage;
  // The session opened before the application is ready or on its way.
  ASSERT_TRUE(QCoro::waitFor(storage.write(kItem, QStringLiteral("first"))).ok());
  EXPECT_EQ(readBack(storage), QStringLiteral("first"));
  // Calls queued behind a session still opening wait for it, in order.
  prepareSecretService();
  ASSERT_TRUE(QCoro::waitFor(storage.write(kItem, QStringLiteral("second"))).ok());
  prepareSecretService();
  EXPECT_EQ(readBack(storage), QStringLiteral("second"));
}

TEST(KeychainEarlySession, AnItemThatIsNotThereIsStillNotFound) {
  SecretServiceStorage storage;
  prepareSecretService();
  const Result<QString> read = QCoro::waitFor(storage.read(QStringLiteral("keychain_early_test_absent")));
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind, Error::Kind::notFound) << read.error().message.toStdString();
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  qInstallMessageHandler(quorvane::recordEarly);
  // As the program does it: the session is opened before the application
  // object is made; here it is even waited for.
  std::promise<void> opened;
  quorvane::prepareSecretService([&opened] { opened.set_value(); });
  opened.get_future().wait();
  QCoreApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
