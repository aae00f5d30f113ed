#pragma once

#include <cstdint>
#include <string>

namespace pellik {

// What opening a box had to repair. A damaged tail (a torn last write, a
// flipped byte, frames written under another key) is cut off so that the box
// opens with every record before it; the bytes cut off are first kept in a
// side file next to the box, so nothing is ever destroyed. A history opened
// under the wrong key can be brought back from there.
struct RecoveryReport {
    std::int64_t bytesSetAside = 0;
    // "<name>.pellik.corrupt" or, when that exists, "<name>.pellik.corrupt.<n>";
    // empty when nothing was set aside.
    std::string sideFile;
};

}  // namespace pellik
