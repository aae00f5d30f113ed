#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "pellik/storage_error.h"

namespace pellik {

// Orders the file operations of one box. Operations run in the order they
// were called: a write waits for every earlier write and exclusive
// operation, an exclusive one (compaction, close, delete) for every earlier
// operation of any kind, a read only for earlier exclusive ones. The
// operation's own result or error goes to its caller only; it never blocks
// or fails later operations.
//
// The engine calls it from one thread, where it only keeps the order; it is
// nonetheless safe to call from several. Starting an operation from inside
// another of the same lock on the same thread would wait for itself: that
// raises StorageError instead.
class ReadWriteLock {
public:
    template <class F>
    auto runRead(F&& operation) {
        return run(Kind::Read, std::forward<F>(operation));
    }
    template <class F>
    auto runWrite(F&& operation) {
        return run(Kind::Write, std::forward<F>(operation));
    }
    template <class F>
    auto runExclusive(F&& operation) {
        return run(Kind::Exclusive, std::forward<F>(operation));
    }

    // Operations started and not yet finished (running or waiting).
    size_t pending() const;

private:
    enum class Kind { Read, Write, Exclusive };
    struct Entry {
        std::uint64_t ticket;
        Kind kind;
        std::thread::id thread;
    };

    template <class F>
    auto run(Kind kind, F&& operation) {
        const std::uint64_t ticket = enter(kind);
        struct Leave {
            ReadWriteLock* lock;
            std::uint64_t ticket;
            ~Leave() { lock->leave(ticket); }
        } leave{this, ticket};
        return operation();
    }

    std::uint64_t enter(Kind kind);
    void leave(std::uint64_t ticket);
    bool mayStart(std::uint64_t ticket, Kind kind) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t nextTicket_ = 0;
    // Started and unfinished operations in ticket order; rarely more than one.
    std::vector<Entry> active_;
};

}  // namespace pellik
