// The keychain when no thread can be started for it: it is used on the
// thread that first asked for it, against a real Secret Service
// (gnome-keyring on the test's private session bus). The binary's main asks
// for it first while no thread can be started, then lets threads start again
// (the Secret Service's own library needs one).
#include "history/keychain_thread.h"
#include "history/secure_storage.h"
#include "storage/testing/no_new_threads.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The thread the first work given to the keychain's thread ran on, if it ran.
QThread* gFirstWorkRanOn = nullptr;

TEST(KeychainWithoutItsThread, ReadsAndWritesReachTheKeychainFromTheThreadThatAskedFirst) {
  ASSERT_EQ(keychainThreadContext().thread(), QThread::currentThread());
  EXPECT_EQ(gFirstWorkRanOn, QThread::currentThread());

  SecretServiceStorage storage;
  const QString item = QStringLiteral("keychain_no_thread_test_item");
  ASSERT_TRUE(QCoro::waitFor(storage.write(item, QStringLiteral("kept"))).ok());
  const Result<QString> read = QCoro::waitFor(storage.read(item));
  ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
  EXPECT_EQ(*read, QStringLiteral("kept"));
  const Result<QString> absent = QCoro::waitFor(storage.read(QStringLiteral("keychain_no_thread_test_absent")));
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().kind, Error::Kind::notFound) << absent.error().message.toStdString();
}

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  {
    const pellik::testing::NoNewThreads noThreads;
    quorvane::runOnKeychainThread([] { quorvane::gFirstWorkRanOn = QThread::currentThread(); });
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
