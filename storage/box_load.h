#pragma once

#include <cstddef>
#include <cstdint>

#include "key_index.h"
#include "pellik/file_env.h"

namespace pellik {

class AdapterRegistry;
class BoxCipher;

// The reads of a load: small enough to stay in the cache while the frames
// in it are checked, large enough to need few system calls. A file of up to
// kLoadWholeFileBytes is read in one go instead: then nothing is read twice,
// and the buffer is freed in one piece, which the allocator takes as its cue
// to keep the memory of the records for the next open rather than hand it
// back to the system and fault it in again.
inline constexpr std::size_t kLoadWindowBytes = 256 << 10;
inline constexpr std::uint64_t kLoadWholeFileBytes = 16 << 20;

struct LoadedBox {
    // Where the first damaged frame starts, which is where the file is to be
    // cut; -1 when every byte read belongs to a good frame.
    std::int64_t damagedAt = -1;
    // How many bytes of the file were read (its size, unless it was cut
    // short meanwhile).
    std::int64_t bytesRead = 0;
};

// Loads the box file `file` of `size` bytes into `index`, without events,
// reading it through one small buffer rather than whole. Every frame's
// length and CRC are checked and its key read, in file order, and the index
// replays the puts and deletions; frames after the first damaged one are not
// looked at. A small value is decoded at once, and so is a large one whose
// key no earlier frame holds; a large value of a key met again is decoded
// only once the whole file has been replayed and only when it is still
// live, read back from the file then, so the many dead copies of a large
// record rewritten often are never decrypted or decoded. A frame that
// passed its CRC and still cannot be read (its key, or the value of a live
// record) raises StorageError; `index` is then partly filled and the open
// must fail.
LoadedBox loadBoxFile(File& file, std::uint64_t size, KeyIndex& index, const AdapterRegistry& registry,
                      const BoxCipher* cipher);

}  // namespace pellik
