#include "runner/single_instance.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

// A plain Unix-domain socket: the toolkit's local socket classes would bring
// their network library and its eight dependencies into every start.

namespace quorvane {

namespace {

// The socket's address, or none when the path does not fit one.
std::optional<sockaddr_un> addressOf(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  return address;
}

// Waits up to `timeoutMs` for `events` on `fd`; false on a time-out or error.
bool waitFor(int fd, short events, int timeoutMs) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

// Closes the descriptor when it goes.
struct Descriptor {
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

}  // namespace

// One later launch talking to the listening instance: it has
// kRequestTimeoutMs to send its request, then it is let go.
class SingleInstance::Client : public QObject {
 public:
  Client(int fd, SingleInstance& instance)
      : QObject(&instance), fd_(fd), instance_(instance), notifier_(fd, QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { readRequest(); });
  }
  ~Client() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // Lets the client go at once; the object follows on the event loop.
  void end() {
    notifier_.setEnabled(false);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    deleteLater();
  }

 private:
  void readRequest() {
    const qsizetype want = static_cast<qsizetype>(std::strlen(kReopenRequest));
    char bytes[16];
    const ssize_t got = ::recv(fd_, bytes, size_t(want - request_.size()), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) return end();  // gone before saying anything we know
    request_.append(bytes, got);
    if (!QByteArray(kReopenRequest).startsWith(request_)) return end();  // not ours to understand
    if (request_.size() < want) return;
    const qsizetype answer = static_cast<qsizetype>(std::strlen(kReopenAnswer));
    // A few bytes into an empty socket buffer: sent at once or not at all.
    if (::send(fd_, kReopenAnswer, size_t(answer), MSG_DONTWAIT | MSG_NOSIGNAL) != answer) return end();
    end();
    Q_EMIT instance_.reopenRequested();
  }

  int fd_;
  SingleInstance& instance_;
  QSocketNotifier notifier_;
  QByteArray request_;
};

QString SingleInstance::defaultSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QStringLiteral("/quorvane.socket");
  return QDir::tempPath() + QStringLiteral("/quorvane-%1.socket").arg(::getuid());
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent, Clock& clock)
    : QObject(parent), socketPath_(std::move(socketPath)), clock_(clock) {}

SingleInstance::~SingleInstance() {
  if (listening_ < 0) return;
  delete notifier_;
  ::close(listening_);
  // The name goes with the instance that answered on it.
  ::unlink(QFile::encodeName(socketPath_).constData());
}

bool SingleInstance::askRunningInstanceToReopen(int timeoutMs) {
  const std::optional<sockaddr_un> address = addressOf(socketPath_);
  if (!address) return false;
  const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.fd < 0) return false;
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return false;
  const size_t length = std::strlen(kReopenRequest);
  if (!waitFor(socket.fd, POLLOUT, timeoutMs) ||
      ::send(socket.fd, kReopenRequest, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length)) {
    return false;
  }
  QByteArray answer;
  const qsizetype want = static_cast<qsizetype>(std::strlen(kReopenAnswer));
  while (answer.size() < want && waitFor(socket.fd, POLLIN, timeoutMs)) {
    char bytes[16];
    const ssize_t got = ::recv(socket.fd, bytes, sizeof bytes, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    answer.append(bytes, got);
  }
  return answer == kReopenAnswer;
}

bool SingleInstance::listen() {
  if (listening_ >= 0) return true;
  const std::optional<sockaddr_un> address = addressOf(socketPath_);
  if (!address) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto bind = [&] {
    // Made readable and writable by the user alone from the first moment.
    const mode_t previous = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::umask(previous);
    return bound;
  };
  if (!bind()) {
    // Left behind by an instance that ended without closing it: nobody
    // answered askRunningInstanceToReopen, so it is ours to replace.
    ::unlink(address->sun_path);
    if (!bind()) {
      ::close(fd);
      return false;
    }
  }
  if (::listen(fd, 8) != 0) {
    ::close(fd);
    ::unlink(address->sun_path);
    return false;
  }
  QFile::setPermissions(socketPath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  listening_ = fd;
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
  return true;
}

void SingleInstance::onNewConnection() {
  for (;;) {
    const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;  // none waiting (EAGAIN), or one that left before it was taken
    }
    QPointer<Client> client = new Client(fd, *this);
    clock_.runLater(kRequestTimeoutMs, [client] {
      if (client) client->end();
    });
  }
}

}  // namespace quorvane
