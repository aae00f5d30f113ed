/*
 * Forks a second process and joins it to the parent by two pipes, one for each direction, which
 * carry text lines. The constructor runs the body in the child and ends that process there, while
 * the parent keeps one end of each pipe. The exit status is collected once and remembered; the
 * destructor kills and reaps a child that has not been waited for.
 */
#include "storage/testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace pellik::testing {

namespace {

// One read may bring several lines, so whatever follows the first newline stays in buffered for
// the next call. At end of input or on an error the result is empty, and an unfinished line stays
// in buffered.
std::string readLineFrom(int fd, std::string& buffered) {
    while (true) {
        const size_t nl = buffered.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffered.substr(0, nl);
            buffered.erase(0, nl + 1);
            return line;
        }
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        buffered.append(chunk, static_cast<size_t>(n));
    }
}

// A write may take only part of the text, so the loop continues from done. An error ends it
// without a report to the caller.
void writeLineTo(int fd, const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

void ChildProcess::Channel::say(const std::string& line) const { writeLineTo(toParent, line); }

std::string ChildProcess::Channel::hear() const {
    std::string buffered;
    std::string line;
    // One byte at a time: the child keeps no buffer between calls.
    while (true) {
        char c;
        const ssize_t n = ::read(fromParent, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return line;
        if (c == '\n') return line;
        line += c;
    }
}

ChildProcess::ChildProcess(const std::function<int(const Channel&)>& body) {
    // A child that has gone away must end a write with EPIPE, not the test.
    ::signal(SIGPIPE, SIG_IGN);
    int up[2], down[2];
    if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Without this flush the child would inherit pending stdio output and print it a second time.
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::close(up[0]);
        ::close(down[1]);
        int code = 1;
        try {
            code = body(Channel{up[1], down[0]});
        } catch (const std::exception& e) {
            writeLineTo(up[1], std::string("exception: ") + e.what());
            code = 2;
        }
        // _exit skips the exit handlers inherited from the parent and does not flush stdio, so the
        // flush has to come first.
        std::fflush(nullptr);
        ::_exit(code);
    }
    ::close(up[1]);
    ::close(down[0]);
    // The child's ends are closed in the parent by now; otherwise its own copy of up[1] would keep
    // hear from ever seeing end of input.
    fromChild_ = up[0];
    toChild_ = down[1];
}

ChildProcess::~ChildProcess() {
    if (!waited_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (fromChild_ >= 0) ::close(fromChild_);
    if (toChild_ >= 0) ::close(toChild_);
}

std::string ChildProcess::hear() { return readLineFrom(fromChild_, buffered_); }

void ChildProcess::say(const std::string& line) { writeLineTo(toChild_, line); }

void ChildProcess::kill(int signal) {
    // Once the child is reaped, its pid may be reused by an unrelated process.
    if (!waited_) ::kill(pid_, signal);
}

int ChildProcess::wait() {
    if (!waited_) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        // A child ended by signal 9 yields 128 + 9 = 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
}

}  // namespace pellik::testing
