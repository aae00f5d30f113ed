#pragma once

namespace pellik {

// How a box writes its file.
struct BoxOptions {
    // Syncs the box file's data to the device (fdatasync) after every write,
    // before the write counts as done: a completed write then survives a
    // power cut, not only a killed process. A failed sync fails the write.
    bool syncWrites = false;
};

}  // namespace pellik
