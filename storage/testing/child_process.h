#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

namespace pellik::testing {

// A forked child process for tests that need a second process (a lock held
// elsewhere, a write under a file-size limit, a process killed mid-write).
// The child runs `body` with a line channel to the parent and exits with its
// return value; it never returns into the test framework.
class ChildProcess {
public:
    struct Channel {
        int toParent;
        int fromParent;
        // Sends one line to the parent (a newline is added).
        void say(const std::string& line) const;
        // Waits for one line from the parent; empty when the parent is gone.
        std::string hear() const;
    };

    explicit ChildProcess(const std::function<int(const Channel&)>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for one line from the child; empty when the child has ended.
    std::string hear();
    void say(const std::string& line);
    void kill(int signal);
    // Waits for the child; returns its exit code, or 128 + signal.
    int wait();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
    std::string buffered_;
    bool waited_ = false;
    int status_ = 0;
};

}  // namespace pellik::testing
