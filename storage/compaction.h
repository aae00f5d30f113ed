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
// Runs of back-to-back frames are read straight into one 1 MiB buffer,
// which is written out each time it fills; no dead byte is read.
//
// Returns, for each frame of `frames` in the given order, its offset in
// `out` (-1 for a skipped frame); `box` and the frames are not changed.
// Raises StorageError "Could not compact box: Unexpected EOF." when `box`
// ends before a live frame does.
std::vector<std::int64_t> writeCompactedFrames(File& box, File& out, const std::vector<const Frame*>& frames);

}  // namespace pellik
