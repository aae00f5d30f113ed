#include "history/secure_storage.h"

#include "history/keychain_thread.h"
#include "history/secret_service_session.h"

#include "platform/logging.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorosignal.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

const QString kLocked = QStringLiteral("The keychain is locked");

// Starts the job and waits for its finished signal on the event loop.
QCoro::Task<void> run(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  auto finished = qCoro(&job, &QKeychain::Job::finished);
  job.start();
  co_await std::move(finished);
}

// The Secret Service answers "no such item" for an item of a locked
// collection too, so an absent item is trusted only when the default
// collection, where items are stored, is known to be unlocked. Fails with
// what makes the answer untrustworthy.
QCoro::Task<Result<void>> lockedOrUnreachable() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
  const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(get);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    co_return Error{QStringLiteral("The keychain cannot be asked whether it is locked: ") + reply.errorMessage(),
                    Error::Kind::unavailable};
  }
  const QVariant locked = reply.arguments().constFirst().value<QDBusVariant>().variant();
  if (locked.typeId() != QMetaType::Bool) {
    co_return Error{QStringLiteral("The keychain does not say whether it is locked"), Error::Kind::unavailable};
  }
  if (locked.toBool()) co_return Error{kLocked, Error::Kind::unavailable};
  co_return {};
}

// The session opened ahead of the first call (prepareSecretService), on
// the keychain's thread only: calls made while it is being opened wait for
// it rather than open a second one beside it.
bool gSessionOpening = false;
std::vector<std::coroutine_handle<>> gWaitingForSession;

std::vector<std::function<void()>> gWhenOpened;

void sessionSettled(void*) {
  gSessionOpening = false;
  const std::vector<std::coroutine_handle<>> waiting = std::exchange(gWaitingForSession, {});
  const std::vector<std::function<void()>> told = std::exchange(gWhenOpened, {});
  for (const auto& tell : told) tell();
  for (const std::coroutine_handle<> call : waiting) call.resume();
}

struct SessionSettled {
  bool await_ready() const noexcept { return !gSessionOpening; }
  void await_suspend(std::coroutine_handle<> call) { gWaitingForSession.push_back(call); }
  void await_resume() const noexcept {}
};

// A locked keyring asks the user to unlock it and the read waits for that,
// so say why start-up stands still.
QCoro::Task<void> sayWhenLocked() {
  if (const Result<void> open = co_await lockedOrUnreachable(); !open && open.error().message == kLocked) {
    Logger::get(QStringLiteral("HistoryEncryptionKeyStore"))
        .info(QStringLiteral("Waiting for the keyring to be unlocked"));
  }
}

QCoro::Task<Result<QString>> readHere(QString service, QString key) {
  // Asked beside the read, which is what may wait.
  QCoro::Task<void> saying = sayWhenLocked();
  co_await SessionSettled{};
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
  job->setKey(key);
  co_await run(*job);
  co_await std::move(saying);
  switch (job->error()) {
    case QKeychain::NoError: co_return job->textData();
    case QKeychain::EntryNotFound:
      if (Result<void> open = co_await lockedOrUnreachable(); !open) co_return open.error();
      co_return Error{QStringLiteral("The keychain holds no item ") + key, Error::Kind::notFound};
    default: co_return Error{job->errorString(), Error::Kind::unavailable};
  }
}

QCoro::Task<Result<void>> writeHere(QString service, QString key, QString value) {
  co_await SessionSettled{};
  auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
  job->setKey(key);
  job->setTextData(value);
  co_await run(*job);
  if (job->error() != QKeychain::NoError) co_return Error{job->errorString(), Error::Kind::unavailable};
  co_return {};
}

}  // namespace

void prepareSecretService(std::function<void()> opened) {
  runOnKeychainThread([opened = std::move(opened)]() mutable {
    if (opened) gWhenOpened.push_back(std::move(opened));
    if (!gSessionOpening) gSessionOpening = openSecretServiceSession(sessionSettled, nullptr);
    if (!gSessionOpening) sessionSettled(nullptr);
  });
}

QCoro::Task<Result<QString>> SecretServiceStorage::read(const QString& key) {
  OnKeychainThread<Result<QString>> reading([service = service_, key] { return readHere(service, key); });
  co_return co_await std::move(reading);
}

QCoro::Task<Result<void>> SecretServiceStorage::write(const QString& key, const QString& value) {
  OnKeychainThread<Result<void>> writing([service = service_, key, value] { return writeHere(service, key, value); });
  co_return co_await std::move(writing);
}

}  // namespace quorvane
