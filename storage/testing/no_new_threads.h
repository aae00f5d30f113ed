// Thread creation made to fail, for the code that must do without a thread
// of its own.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace pellik::testing {

// While it lives, every new thread asks for a stack larger than the whole
// address space, so none can be started: as when the system's limit of
// threads, or of memory, is reached.
class NoNewThreads {
public:
    NoNewThreads() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 48);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~NoNewThreads() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;

private:
    pthread_attr_t saved_;
};

}  // namespace pellik::testing
