/*
 * Implements the queue behind the lock. enter() adds an entry and waits until mayStart() finds no
 * earlier conflicting one; leave() removes it and wakes the waiters.
 */
#include "read_write_lock.h"

namespace pellik {

size_t ReadWriteLock::pending() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return active_.size();
}

bool ReadWriteLock::mayStart(std::uint64_t ticket, Kind kind) const {
    for (const Entry& entry : active_) {
        // Entries are in ticket order, so from the operation's own entry on nothing can hold it
        // back.
        if (entry.ticket >= ticket) break;
        switch (kind) {
            case Kind::Exclusive: return false;
            case Kind::Write:
                if (entry.kind != Kind::Read) return false;
                break;
            case Kind::Read:
                if (entry.kind == Kind::Exclusive) return false;
                break;
        }
    }
    return true;
}

std::uint64_t ReadWriteLock::enter(Kind kind) {
    std::unique_lock<std::mutex> guard(mutex_);
    const auto self = std::this_thread::get_id();
    for (const Entry& entry : active_) {
        // Checked before a ticket is taken, so a refused operation leaves no entry behind.
        if (entry.thread == self) {
            throw StorageError("A box file operation was started from inside another one of the same box.");
        }
    }
    const std::uint64_t ticket = nextTicket_++;
    active_.push_back(Entry{ticket, kind, self});
    changed_.wait(guard, [&] { return mayStart(ticket, kind); });
    return ticket;
}

void ReadWriteLock::leave(std::uint64_t ticket) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        std::erase_if(active_, [&](const Entry& e) { return e.ticket == ticket; });
    }
    // All waiters are woken because each has its own condition, and several reads may become free
    // together.
    changed_.notify_all();
}

}  // namespace pellik
