#pragma once

#include <cstdint>
#include <vector>

#include "frame.h"
#include "pellik/file_env.h"

namespace pellik {

// Copies the bytes of `frames` (the live frames of a box, each with its
// offset and length in `box`) from `box` to the start of `out`, in file
// order and unchanged (still encrypted, with their CRCs): the compacted
// box file. Frames with offset -1 were never written and are skipped.
// Reads take in up to 1 MiB of live frames with the short gaps of dead
// bytes between them (a gap longer than 64 KiB is skipped unread); the
// live bytes are written out in pieces of up to 1 MiB.
//
// Returns, for each frame of `frames` in the given order, its offset in
// `out` (-1 for a skipped frame); `box` and the frames are not changed.
// Raises StorageError "Could not compact box: Unexpected EOF." when `box`
// ends before a live frame does.
std::vector<std::int64_t> writeCompactedFrames(File& box, File& out, const std::vector<const Frame*>& frames);

}  // namespace pellik
