/*
 * Carries SIGTERM and SIGINT from the handler to the event loop: onSignal writes the signal number
 * as one byte into a socket pair, the notifier wakes the loop, and readSignal emits
 * terminationRequested for each byte. The descriptors and the count are globals because a plain
 * signal handler is given no object.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace quorvane {
namespace {

int gSignalFds[2] = {-1, -1};
volatile sig_atomic_t gSignalsSeen = 0;

void onSignal(int number) {
  // The first asks for a clean end; a second one does not wait for it.
  const sig_atomic_t seen = gSignalsSeen + 1;
  gSignalsSeen = seen;
  // _exit may be called from a signal handler and runs no destructors; SIGTERM, number 15, gives
  // status 143.
  if (seen > 1) ::_exit(128 + number);
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] ssize_t n = ::write(gSignalFds[0], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  std::signal(SIGPIPE, SIG_IGN);
  // Non-blocking, so that the handler cannot hang on a full socket and readSignal's loop ends once
  // the socket is empty.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalFds) != 0) return;
  notifier_ = new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  gSignalsSeen = 0;
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  if (gSignalFds[0] >= 0) {
    ::close(gSignalFds[0]);
    ::close(gSignalFds[1]);
    gSignalFds[0] = gSignalFds[1] = -1;
  }
}

void TerminationSignals::readSignal() {
  unsigned char byte = 0;
  while (::read(gSignalFds[1], &byte, 1) == 1) emit terminationRequested(byte);
}

}  // namespace quorvane
