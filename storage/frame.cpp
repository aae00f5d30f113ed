/*
 * Turns Frame records into box file bytes and back. Writing leaves room for the length, appends
 * key and value, then fills in the length and seals everything with a CRC; if anything throws, the
 * writer is cut back to where the frame began. Reading checks length and CRC before it interprets
 * a key or value byte, so damage gives an empty result while a sound frame with undecodable
 * content raises. A scan repeats this over one buffer, feeding the sink until the first damaged
 * frame. Both directions need the same cipher key, because its CRC seeds the checksum.
 */
#include "frame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "coding.h"
#include "crc32.h"
#include "pellik/box_cipher.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"
#include "utf8.h"

namespace pellik {

std::string Frame::toString() const {
    if (deleted) {
        return "Frame.deleted(key: " + key.toString() + ", length: " + std::to_string(length) + ")";
    }
    return "Frame(key: " + key.toString() + ", value: " + value.toString() + ", length: " + std::to_string(length) +
           ", offset: " + std::to_string(offset) + ")";
}

// Length takes part, so a frame just built (length 0) is unequal to the same record read back from
// a file.
bool operator==(const Frame& a, const Frame& b) {
    return a.key == b.key && a.value == b.value && a.length == b.length && a.deleted == b.deleted;
}

void writeFrameKey(ByteWriter& writer, const Key& key) {
    if (key.isInt()) {
        const std::int64_t k = key.asInt();
        if (k < 0 || k > kMaxIntKey) {
            throw StorageError("Integer keys must lie in the range 0..4294967295; " + std::to_string(k) +
                               " cannot be stored.");
        }
        writer.writeByte(0);
        writer.writeUint32(static_cast<std::uint32_t>(k));
        return;
    }
    const std::string& s = key.asString();
    if (s.size() > kMaxStringKeyBytes) {
        throw StorageError("String keys must not be longer than 255 bytes in UTF-8; this one has " +
                           std::to_string(s.size()) + ".");
    }
    if (!isValidUtf8(s)) throw StorageError("String keys must be valid UTF-8.");
    writer.writeByte(1);
    // The check above keeps the size within one byte. "a" is stored as 01 01 61: the string itself
    // goes out without a further length.
    writer.writeByte(static_cast<std::uint8_t>(s.size()));
    writer.writeString(s, false);
}

namespace {

std::size_t writeFrameBody(ByteWriter& writer, const Frame& frame, const BoxCipher* cipher, ByteWriter* scratch,
                           std::size_t start) {
    // Room for the length, which is unknown until the value has been encoded; setUint32At fills it
    // in below.
    writer.reserve(4);
    writer.advance(4);
    writeFrameKey(writer, frame.key);
    if (!frame.deleted) {
        if (cipher == nullptr) {
            writer.writeValue(frame.value);
        } else {
            std::optional<ByteWriter> own;
            ByteWriter& plain = scratch != nullptr ? *scratch : own.emplace(writer.registry());
            // A shared scratch still holds the previous frame's plain value.
            plain.truncate(0);
            plain.writeValue(frame.value);
            const auto bytes = plain.bytes();
            // The cipher's upper bound is reserved, but the writer moves on only by the count
            // encrypt returns.
            const std::size_t room = BoxCipher::maxEncryptedLength(bytes.size());
            std::uint8_t* out = writer.reserve(room);
            writer.advance(cipher->encrypt(bytes, {out, room}));
        }
    }
    // The added 4 is the CRC still to come: key 1 with a null value gives 4 + 5 + 1 + 4 = 14. The
    // length must be set before the CRC is taken, because the CRC covers it.
    const std::size_t length = writer.position() - start + 4;
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        throw StorageError("Value is too large for the box file format: a frame of " + std::to_string(length) +
                           " bytes does not fit in a 32-bit length.");
    }
    writer.setUint32At(start, static_cast<std::uint32_t>(length));
    const std::uint32_t crc = crc32(writer.bytes().subspan(start), cipher ? cipher->keyCrc() : 0);
    writer.writeUint32(crc);
    return length;
}

}  // namespace

std::size_t writeFrame(ByteWriter& writer, const Frame& frame, const BoxCipher* cipher, ByteWriter* scratch) {
    const std::size_t start = writer.position();
    try {
        return writeFrameBody(writer, frame, cipher, scratch, start);
    } catch (...) {
        writer.truncate(start);
        throw;
    }
}

std::optional<Frame> decodeFrame(ByteReader& reader, const BoxCipher* cipher, bool keepRawValue, std::int64_t offset) {
    if (reader.availableBytes() < 4) return std::nullopt;
    const std::size_t start = reader.position();
    const std::uint32_t length = reader.readUint32();
    // The minimum is tested first so that length - 4 cannot wrap below zero. The length field is
    // already consumed, so only length - 4 bytes must remain.
    if (length < kMinFrameLength || reader.availableBytes() < length - 4) return std::nullopt;

    const auto data = reader.data();
    const std::size_t crcAt = start + length - 4;
    const auto storedCrc = loadLittleEndian<std::uint32_t>(data.data() + crcAt);
    if (crc32(data.subspan(start, length - 4), cipher ? cipher->keyCrc() : 0) != storedCrc) {
        return std::nullopt;
    }

    // Keeps key and value reads from running into the CRC or the next frame.
    reader.limitAvailableBytes(crcAt - reader.position());
    Frame frame;
    frame.key = reader.readKey();
    // Even a null value takes one byte, so nothing after the key can only mean a delete.
    if (reader.availableBytes() == 0) {
        frame.deleted = true;
    } else if (keepRawValue) {
        const auto raw = reader.viewBytes(reader.availableBytes());
        frame.value = Value::bytes(raw);
    } else if (cipher != nullptr) {
        const auto encrypted = reader.viewBytes(reader.availableBytes());
        Bytes plain(encrypted.size());
        const std::size_t n = cipher->decrypt(encrypted, plain);
        // Only the n bytes that decrypt reported are readable, not the rest of the buffer.
        ByteReader valueReader(std::span<const std::uint8_t>(plain.data(), n), reader.registry());
        frame.value = valueReader.read();
    } else {
        frame.value = reader.read();
    }
    frame.length = length;
    frame.offset = offset;
    reader.resetLimit();
    // Bytes the value left unread belong to the frame all the same.
    reader.setPosition(crcAt + 4);
    return frame;
}

std::int64_t scanFrames(std::span<const std::uint8_t> bytes, FrameSink& sink, const AdapterRegistry* registry,
                        const BoxCipher* cipher, bool keepRawValue) {
    ByteReader reader(bytes, registry);
    while (reader.position() != reader.limit()) {
        const auto offset = static_cast<std::int64_t>(reader.position());
        auto frame = decodeFrame(reader, cipher, keepRawValue, offset);
        // A failed decode may have moved the reader past the length field, so the offset noted
        // beforehand is returned.
        if (!frame) return offset;
        sink.add(std::move(*frame));
    }
    return -1;
}

namespace {

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    const auto fail = [&](const char* what) {
        throw StorageError("Could not " + std::string(what) + " box file \"" + path + "\": " + std::strerror(errno));
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("open");
    std::vector<std::uint8_t> bytes;
    struct stat st {};
    // The size is only a hint for the allocation; the loop reads until end of file whatever fstat
    // said.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may overwrite errno, which fail needs for its message.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            fail("read");
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

std::int64_t readFrames(const std::string& path, FrameSink& sink, const AdapterRegistry* registry,
                        const BoxCipher* cipher, bool keepRawValue) {
    const auto bytes = readWholeFile(path);
    return scanFrames(bytes, sink, registry, cipher, keepRawValue);
}

}  // namespace pellik
