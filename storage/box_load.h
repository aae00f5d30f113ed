#pragma once

#include <cstddef>
#include <cstdint>

#include "key_index.h"
#include "pellik/file_env.h"

namespace pellik {

class AdapterRegistry;
class BoxCipher;

// The reads of a load: a stretch of the file read, checked and decrypted
// while the stretch before it is replayed, few system calls for each. A file
// of up to kLoadWholeFileBytes is read in one go instead, and each frame
// checked and replayed in turn on the calling thread: then nothing is read
// twice, and the buffer is freed in one piece, which the allocator takes as
// its cue to keep the memory of the records for the next open rather than
// hand it back to the system and fault it in again. From
// kLoadHugePageFileBytes on, that buffer is asked for in whole huge pages:
// a fresh 4 KiB page costs more to fault in than to fill from the cache, and
// below that size its few pages cost less than zeroing a huge page.
inline constexpr std::size_t kLoadWindowBytes = 512 << 10;
inline constexpr std::uint64_t kLoadWholeFileBytes = 16 << 20;
inline constexpr std::uint64_t kLoadHugePageFileBytes = 1 << 20;

struct LoadedBox {
    // Where the first damaged frame starts, which is where the file is to be
    // cut; -1 when every byte read belongs to a good frame.
    std::int64_t damagedAt = -1;
    // How many bytes of the file were read (its size, unless it was cut
    // short meanwhile).
    std::int64_t bytesRead = 0;
};

// Loads the box file `file` of `size` bytes into `index`, without events,
// reading each of its bytes once (but for the values read back, below).
// Every frame's length and CRC are checked and its key read, in file order,
// and the index replays the puts and deletions; frames after the first
// damaged one are not replayed. A larger file is read on a thread of its
// own, a few stretches ahead of the replay on the calling thread, and its
// frames are checked, decrypted and decoded on a few decode workers, a
// stretch each at a time, and the large values the replay wants as well
// (then a few stretches past the first damaged frame may have been read,
// and are not looked at). The adapters' reads run on those threads and the
// calling thread, so they must be safe on any thread while the registry is
// not changed, and so must the cipher's decryption; `file` is used by one
// thread at a time. Where no thread can be started, the calling thread does
// that work itself. A small value is decoded at once, and so is a large one
// while no record of its key is live (in a file read ahead on the other
// thread: when it is also the first large value of its key); any other
// large value is decoded only once the whole file has been replayed and
// only when it is still live, read back from the file then, so the many
// dead copies of a large record rewritten often are never decrypted or
// decoded. A frame that passed its CRC and still cannot be read (its key,
// or the value of a live record) raises StorageError, and so does a read
// that fails before the first damaged frame; `index` is then partly filled
// and the open must fail.
LoadedBox loadBoxFile(File& file, std::uint64_t size, KeyIndex& index, const AdapterRegistry& registry,
                      const BoxCipher* cipher);

}  // namespace pellik
