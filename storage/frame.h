#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pellik/key.h"
#include "pellik/value.h"

namespace pellik {

class AdapterRegistry;
class BoxCipher;
class ByteReader;
class ByteWriter;

// One record of a box file. A box file is nothing but frames written back
// to back, newest last:
//
//   u32 length   total frame length, counting these four bytes and the CRC
//   key          byte 0 + u32 (integer key) or byte 1 + byte n + n bytes UTF-8
//   value        the encoded value (encrypted in an encrypted box); absent
//                in a delete frame
//   u32 crc      CRC-32 of everything before it, seeded with the cipher's
//                key CRC (0 in a plain box)
//
// All integers are little-endian.
struct Frame {
    Key key = 0;
    // Null for a delete frame. With the keep-raw-value flag of decodeFrame,
    // the undecoded value bytes as a byte list.
    Value value;
    // Position in the box file; -1 until the frame is written or scanned.
    std::int64_t offset = -1;
    // Total length in bytes (the format's u32); set when the frame is
    // written or read.
    std::uint32_t length = 0;
    bool deleted = false;
    // True only while a box loads, for a frame whose value is still in the
    // file; false for every frame of an open box.
    bool lazy = false;

    static Frame put(Key key, Value value) {
        Frame f;
        f.key = std::move(key);
        f.value = std::move(value);
        return f;
    }
    static Frame deletion(Key key) {
        Frame f;
        f.key = std::move(key);
        f.deleted = true;
        return f;
    }

    // "Frame.deleted(key: K, length: L)" or
    // "Frame(key: K, value: V, length: L, offset: O)".
    std::string toString() const;

    // Equal when key, value, length and deleted are (offset does not count).
    friend bool operator==(const Frame& a, const Frame& b);
};

// Receives the good frames of a scan, in file order. The key index is the
// sink when a box file is loaded; tests and tools collect frames directly.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void add(Frame frame) = 0;
};

// The shortest valid frame length field value; anything below is damage.
inline constexpr std::uint32_t kMinFrameLength = 8;
inline constexpr std::int64_t kMaxIntKey = 4294967295;
inline constexpr std::size_t kMaxStringKeyBytes = 255;

// Appends the key encoding. Raises StorageError, writing nothing, for an
// integer key outside 0..4,294,967,295 and for a string key that is not
// valid UTF-8 or longer than 255 bytes: the format cannot hold them.
void writeFrameKey(ByteWriter& writer, const Key& key);

// Appends one frame and returns its total length (the caller stores it in
// frame.length). With a cipher the value is encrypted and the CRC seeded
// with its key CRC. On any StorageError (a key or value the format cannot
// hold) the writer is left exactly as before the call. `scratch`, when
// given, holds the plain value before it is encrypted (its bytes are
// overwritten), so that a caller writing many frames allocates it once.
std::size_t writeFrame(ByteWriter& writer, const Frame& frame, const BoxCipher* cipher = nullptr,
                       ByteWriter* scratch = nullptr);

// Decodes the frame at the reader's position. Returns nothing when the
// frame is damaged in a way a torn or corrupted write leaves behind: fewer
// than 4 bytes left, a length below 8 or past the end, a CRC mismatch (which
// is also what a wrong key or a missing key gives). Raises StorageError for
// a frame that passed its CRC and still cannot be decoded (unknown key type,
// a value running past the frame, an unknown type id, malformed UTF-8, a
// bad pad block). On success the reader stands after the frame; the frame's
// length is set and its offset is `offset`.
std::optional<Frame> decodeFrame(ByteReader& reader, const BoxCipher* cipher = nullptr, bool keepRawValue = false,
                                 std::int64_t offset = 0);

// Decodes all frames of a whole box file's bytes and hands each good frame
// (with its offset and length set) to `sink`. Returns the offset of the
// first damaged frame, where the file should be cut, or -1 when every byte
// belongs to a good frame (also for no bytes at all). Errors of decodeFrame
// end the scan and reach the caller; frames before them were delivered.
std::int64_t scanFrames(std::span<const std::uint8_t> bytes, FrameSink& sink, const AdapterRegistry* registry,
                        const BoxCipher* cipher = nullptr, bool keepRawValue = false);

// Reads the whole file at `path` into memory and scans it. A file that
// cannot be read raises StorageError naming the path and the system error.
std::int64_t readFrames(const std::string& path, FrameSink& sink, const AdapterRegistry* registry,
                        const BoxCipher* cipher = nullptr, bool keepRawValue = false);

}  // namespace pellik
