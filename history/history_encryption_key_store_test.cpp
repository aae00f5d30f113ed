// Runs against a real Secret Service: gnome-keyring on the test's private
// session bus.
#include "history/history_encryption_key_store.h"

#include "history/keychain_thread.h"
#include "platform/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The tests share one item in the real service, and it outlives each storage object. SetUp
// therefore deletes it before each test, so that a key left by an earlier test or run is not taken
// for a first run's result.
class KeyStoreTest : public ::testing::Test {
 protected:
  // On the keychain's thread, like every use of the keychain library.
  static QCoro::Task<void> deleteStoredKey() {
    OnKeychainThread<bool> deleting([]() -> QCoro::Task<bool> {
      QKeychain::DeletePasswordJob job(QStringLiteral("Quorvane"));
      // The job lives in the coroutine frame, so it must not also delete itself once finished, as
      // keychain jobs do by default.
      job.setAutoDelete(false);
      job.setKey(HistoryEncryptionKeyStore::kItemKey);
      // The wait is set up before start, so that the signal cannot be missed.
      auto finished = qCoro(&job, &QKeychain::Job::finished);
      job.start();
      co_await std::move(finished);
      // The job's error is not looked at: deleting an item that does not exist fails, and that is
      // the usual state on a first run.
      co_return true;
    });
    co_await std::move(deleting);
  }

  void SetUp() override {
    QCoro::waitFor(deleteStoredKey());
    // The listener captures the fixture, so TearDown must clear it before the fixture is
    // destroyed. The name compared here has to match the one the store's log() uses, or no warning
    // would be collected.
    setRootListener([this](const LogRecord& r) {
      if (r.loggerName == QStringLiteral("HistoryEncryptionKeyStore")) warnings.append(r.message);
    });
  }
  void TearDown() override { setRootListener({}); }

  void store(const QString& value) {
    SecretServiceStorage storage;
    const Result<void> written = QCoro::waitFor(storage.write(HistoryEncryptionKeyStore::kItemKey, value));
    // A failed ASSERT leaves only this helper; the calling test goes on with whatever the item
    // held before.
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
  }
  Result<QString> stored() {
    SecretServiceStorage storage;
    return QCoro::waitFor(storage.read(HistoryEncryptionKeyStore::kItemKey));
  }

  QStringList warnings;
};

TEST_F(KeyStoreTest, FirstRunCreatesAKeyThatTheNextRunReads) {
  SecretServiceStorage firstStorage;
  HistoryEncryptionKeyStore first(firstStorage);
  QStringList announced;
  first.addListener([&](const QString& text) { announced.append(text); });
  EXPECT_EQ(QCoro::waitFor(first.readKey()).error().kind, Error::Kind::notFound);

  const Result<HistoryKey> made = QCoro::waitFor(first.loadOrCreateKey());
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(made->created);
  EXPECT_EQ(made->bytes.size(), 32);
  EXPECT_EQ(announced, QStringList{QString::fromLatin1(made->bytes.toBase64())});

  // A new storage and a new store stand for the next run: nothing but the service's item links
  // them to the first pair, so equal bytes prove that the key was really written.
  SecretServiceStorage secondStorage;
  HistoryEncryptionKeyStore second(secondStorage);
  const Result<HistoryKey> again = QCoro::waitFor(second.loadOrCreateKey());
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again->created);
  EXPECT_EQ(again->bytes, made->bytes);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST_F(KeyStoreTest, StoredValuesThatAreNoKeyAreLoggedAndReplaced) {
  const struct {
    QString stored;
    QString warning;
  } cases[] = {
      {QString::fromLatin1(QByteArray(31, 'k').toBase64()),
       QStringLiteral("Invalid key length for history_encryption_key_v1: 31")},
      {QString::fromLatin1(QByteArray(33, 'k').toBase64()),
       QStringLiteral("Invalid key length for history_encryption_key_v1: 33")},
      {QStringLiteral("not a key!"), QStringLiteral("Invalid base64 for history_encryption_key_v1")},
  };
  for (const auto& c : cases) {
    store(c.stored);
    // Drops what the previous case logged. Within a case the same warning comes twice, once from
    // readKey and once from the read inside loadOrCreateKey, so the check below looks for the
    // message and not for an exact list.
    warnings.clear();
    SecretServiceStorage storage;
    HistoryEncryptionKeyStore keys(storage);
    EXPECT_EQ(QCoro::waitFor(keys.readKey()).error().kind, Error::Kind::invalid);
    const Result<HistoryKey> made = QCoro::waitFor(keys.loadOrCreateKey());
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(made->created);
    EXPECT_EQ(made->replaced, Error::Kind::invalid);
    EXPECT_EQ(made->bytes.size(), 32);
    EXPECT_TRUE(warnings.contains(c.warning)) << warnings.join(u'\n').toStdString();
    EXPECT_EQ(*stored(), QString::fromLatin1(made->bytes.toBase64()));
  }
  // An empty item counts as no key.
  store(QString());
  SecretServiceStorage storage;
  HistoryEncryptionKeyStore keys(storage);
  EXPECT_EQ(QCoro::waitFor(keys.readKey()).error().kind, Error::Kind::notFound);
}

// The rejected texts fail at different steps. "AA", "AA=", "AA AA" and "AAAA\n" have lengths that
// are no multiple of four; "A===", "AA=A", "AAAA====" and "-_AA" hold a character outside the
// alphabet before the padding. "AB==" passes both checks, but B is 1 and its low four bits are
// dropped: it decodes to one zero byte, which encodes back to "AA==".
TEST(StrictBase64, Cases) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"AAAA", true},  {"AA==", true},  {"AAA=", true},      {"", true},       {"AA", false},
      {"AA=", false},  {"A===", false}, {"AA=A", false},     {"AA AA", false}, {"AAAA\n", false},
      {"-_AA", false}, {"AB==", false}, {"AAAA====", false}, {"YWJj", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeStrictBase64(QString::fromLatin1(c.text)).has_value(), c.valid) << c.text;
  }
  EXPECT_EQ(decodeStrictBase64(QStringLiteral("YWJj")), QByteArray("abc"));
}

}  // namespace
}  // namespace quorvane
