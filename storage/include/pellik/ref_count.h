#pragma once

#include <atomic>
#include <cstdint>

namespace pellik::detail {

// The count of the values (or keys) sharing one immutable block, kept in the
// block itself so that a shared block takes one allocation. Thread-safe as a
// shared pointer's count is. A new block starts with one reference, that of
// the value that made it; a copied block starts so too: the count belongs to
// the memory, not to what it holds.
class RefCount {
public:
    RefCount() = default;
    RefCount(const RefCount&) noexcept {}
    RefCount& operator=(const RefCount&) noexcept { return *this; }

    void retain() const noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    // True when the caller held the last reference. A sole holder needs no
    // atomic update: no other thread has a reference to copy from.
    bool release() const noexcept {
        if (count_.load(std::memory_order_acquire) == 1) return true;
        return count_.fetch_sub(1, std::memory_order_acq_rel) == 1;
    }

private:
    mutable std::atomic<std::uint32_t> count_{1};
};

}  // namespace pellik::detail
