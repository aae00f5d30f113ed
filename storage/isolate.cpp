/*
 * Works out a debug name for the calling thread and supplies the check and the warning text that
 * go with it. A name given here comes first, then "main" for the process's first thread, then the
 * system's thread name.
 */
#include "isolate.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace pellik {

namespace {

// Each thread has its own copy, so a name given on one is not seen or inherited by another.
thread_local std::optional<std::string> givenName;

std::string systemThreadName(pthread_t thread) {
    char name[64] = {};
    if (pthread_getname_np(thread, name, sizeof name) != 0) return {};
    return name;
}

// On Linux the first thread's id equals the process id.
bool isProcessMainThread() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

}  // namespace

std::string currentIsolateName() {
    if (givenName) return *givenName;
    if (isProcessMainThread()) return "main";
    // A thread nobody named carries the process's name; that is no debug name.
    std::string own = systemThreadName(pthread_self());
    char process[64] = {};
    // If the file cannot be read, the process name stays empty and the thread's own name is
    // returned unchanged.
    if (FILE* comm = std::fopen("/proc/self/comm", "re")) {
        if (std::fgets(process, sizeof process, comm) == nullptr) process[0] = '\0';
        std::fclose(comm);
    }
    std::string processName(process);
    // The kernel ends this text with a newline; left in, "app\n" would not equal a thread name
    // "app".
    if (!processName.empty() && processName.back() == '\n') processName.pop_back();
    return own == processName ? std::string() : own;
}

void setCurrentIsolateName(std::string name) {
    if (name.empty()) {
        givenName.reset();
    } else {
        givenName = std::move(name);
    }
}

bool isSafeIsolateName(std::string_view name) { return name == "main" || name == "_pellik_isolate"; }

std::string multiIsolateWarning(std::string_view name) {
    return "\u26a0\ufe0f WARNING: PELLIK MULTI-ISOLATE RISK DETECTED \u26a0\ufe0f\n\n"
           "Accessing Pellik from an unsafe isolate (current isolate: \"" +
           std::string(name) +
           "\")\n"
           "This can lead to DATA CORRUPTION as Pellik boxes are not designed for concurrent\n"
           "access across isolates. Each isolate would maintain its own box cache,\n"
           "potentially causing data inconsistency and corruption.\n\n"
           "RECOMMENDED ACTIONS:\n"
           "- Use IsolatedPellik instead\n\n";
}

}  // namespace pellik
