#pragma once

namespace pellik {

// How a box writes its file.
struct BoxOptions {
    // Syncs the box file's data to the device (fdatasync) after every write,
    // before the write counts as done: a completed write then survives a
    // power cut, not only a killed process. A failed sync fails the write.
    bool syncWrites = false;
};

// When one write of a box that syncs its writes reaches the device. In a
// box that does not sync, both are the same.
enum class WriteSync {
    // Synced before the write returns.
    Now,
    // Written at once, but synced only with the next write that is: for a
    // record that counts only together with a later write, which then
    // makes both durable with one sync.
    WithNextWrite,
};

}  // namespace pellik
