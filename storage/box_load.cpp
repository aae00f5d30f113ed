#include "box_load.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "coding.h"
#include "crc32.h"
#include "pellik/box_cipher.h"
#include "pellik/byte_reader.h"
#include "pellik/storage_error.h"

namespace pellik {

namespace {

constexpr std::size_t kWindowBytes = kLoadWindowBytes;
constexpr std::uint64_t kWholeFileBytes = kLoadWholeFileBytes;

// A stretch of the file's bytes held in one buffer that is used again for
// every read and grows only for a frame larger than itself.
class FileWindow {
public:
    FileWindow(File& file, std::uint64_t size) : file_(file), size_(size) {}

    // The bytes [offset, offset + n), or nullptr when the file ends before.
    // When they are not held yet, reads from `offset` on as far as `ahead`
    // bytes (at least n), keeping what it already holds from there.
    const std::uint8_t* bytes(std::uint64_t offset, std::size_t n, std::size_t ahead) {
        if (offset >= base_ && offset - base_ <= filled_ && n <= filled_ - (offset - base_)) {
            return buffer_.get() + (offset - base_);
        }
        if (offset > size_ || n > size_ - offset) return nullptr;
        ahead = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(ahead, n), size_ - offset));
        std::size_t keep = 0;
        const std::uint8_t* kept = nullptr;
        if (offset >= base_ && offset - base_ < filled_) {
            keep = filled_ - static_cast<std::size_t>(offset - base_);
            kept = buffer_.get() + (offset - base_);
        }
        if (ahead > capacity_) {
            std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[ahead]);
            if (keep > 0) std::memcpy(grown.get(), kept, keep);
            buffer_ = std::move(grown);
            capacity_ = ahead;
        } else if (keep > 0) {
            std::memmove(buffer_.get(), kept, keep);
        }
        base_ = offset;
        filled_ = keep;
        while (filled_ < ahead) {
            const std::size_t got =
                file_.readSome(base_ + filled_, std::span(buffer_.get() + filled_, ahead - filled_));
            if (got == 0) {
                // The file is shorter than it was: it ends here.
                size_ = base_ + filled_;
                break;
            }
            filled_ += got;
        }
        return filled_ >= n ? buffer_.get() : nullptr;
    }

    std::uint64_t size() const { return size_; }

private:
    File& file_;
    std::uint64_t size_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
    std::uint64_t base_ = 0;
    std::size_t filled_ = 0;
};

// Where a checked frame's value starts: after its length and its key.
std::size_t valueStart(const std::uint8_t* frameBytes) {
    return frameBytes[4] == 0 ? 4 + 1 + 4 : 4 + 2 + std::size_t{frameBytes[5]};
}

// Plaintext of one value at a time, in a buffer wiped when the load ends.
class PlainBuffer {
public:
    ~PlainBuffer() {
        if (buffer_) OPENSSL_cleanse(buffer_.get(), used_);
    }
    std::span<std::uint8_t> room(std::size_t n) {
        if (n > capacity_) {
            if (buffer_) OPENSSL_cleanse(buffer_.get(), used_);
            buffer_.reset(new std::uint8_t[n]);
            capacity_ = n;
            used_ = 0;
        }
        used_ = std::max(used_, n);
        return {buffer_.get(), n};
    }

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

class Loader {
public:
    Loader(File& file, std::uint64_t size, KeyIndex& index, const AdapterRegistry& registry, const BoxCipher* cipher)
        : window_(file, size),
          readAhead_(size <= kWholeFileBytes ? static_cast<std::size_t>(size) : kWindowBytes),
          index_(index),
          registry_(registry),
          cipher_(cipher) {}

    // The first pass: every frame up to the first damaged one goes to the
    // index, a small value decoded, a large one left in the file for now.
    // Returns the offset of the damaged frame, or -1.
    std::int64_t replayFrames() {
        const std::uint32_t seed = cipher_ != nullptr ? cipher_->keyCrc() : 0;
        std::uint64_t at = 0;
        while (at < window_.size()) {
            const auto offset = static_cast<std::int64_t>(at);
            const std::uint8_t* head = window_.bytes(at, 4, readAhead_);
            // A file cut short since its size was taken may end right here.
            if (head == nullptr) return at < window_.size() ? offset : -1;
            const std::uint32_t length = loadLittleEndian<std::uint32_t>(head);
            if (length < kMinFrameLength || length > window_.size() - at) return offset;
            const std::uint8_t* frameBytes = window_.bytes(at, length, std::max<std::size_t>(readAhead_, length));
            if (frameBytes == nullptr) return offset;
            const std::size_t crcAt = length - 4;
            if (crc32({frameBytes, crcAt}, seed) != loadLittleEndian<std::uint32_t>(frameBytes + crcAt)) return offset;

            ByteReader reader(std::span(frameBytes + 4, crcAt - 4));
            Frame frame;
            frame.key = reader.readKey();
            frame.deleted = reader.availableBytes() == 0;
            frame.length = length;
            frame.offset = offset;
            if (!frame.deleted) {
                if (reader.availableBytes() <= kDecodeAtOnceBytes) {
                    frame.value = decodeValue(frameBytes, length);
                } else if (!decodeLargeAtOnce(frame, frameBytes)) {
                    frame.lazy = true;
                    ++pending_;
                }
            }
            const auto displaced = index_.insertFrame(std::move(frame), false);
            if (displaced && displaced->lazy) --pending_;
            at += length;
        }
        return -1;
    }

    // The second pass: the values left in the file that are still live,
    // read back in file order.
    void readPendingValues() {
        if (pending_ == 0) return;
        std::vector<Frame*> pending;
        pending.reserve(pending_);
        index_.forEachMutableFrame([&](Frame& frame) {
            if (frame.lazy) pending.push_back(&frame);
        });
        const auto byOffset = [](const Frame* a, const Frame* b) { return a->offset < b->offset; };
        if (!std::is_sorted(pending.begin(), pending.end(), byOffset)) {
            std::sort(pending.begin(), pending.end(), byOffset);
        }
        for (Frame* frame : pending) {
            const auto length = static_cast<std::size_t>(frame->length);
            const std::uint8_t* frameBytes = window_.bytes(static_cast<std::uint64_t>(frame->offset), length, length);
            if (frameBytes == nullptr) throw StorageError("The box file became shorter while it was read.");
            frame->value = decodeValue(frameBytes, length);
            frame->lazy = false;
        }
    }

    std::uint64_t bytesRead() const { return window_.size(); }

private:
    // A value of more bytes than this is decoded at once only while no
    // earlier frame of the load holds its key: most large records are
    // written once, and are then read once, while their frame is at hand. A
    // record rewritten often (the order of a list, say) leaves many dead
    // copies that would cost more to decode than to read twice, so a large
    // value whose key is met again waits in the file until the whole file
    // has been replayed, and is read back only when it is still live. One
    // decoded at once and displaced later is simply dropped.
    static constexpr std::size_t kDecodeAtOnceBytes = 4 << 10;

    // Decodes the large value of `frame` now when its key holds no record
    // yet. False when it is left for later: its key is met again, or its
    // bytes cannot be read, which fails the load only if the frame is still
    // live at the end (a dead frame failed no load before it was decoded at
    // once, and must not now).
    bool decodeLargeAtOnce(Frame& frame, const std::uint8_t* frameBytes) {
        if (index_.find(frame.key) != nullptr) return false;
        try {
            frame.value = decodeValue(frameBytes, frame.length);
            return true;
        } catch (const StorageError&) {
            return false;
        }
    }

    Value decodeValue(const std::uint8_t* frameBytes, std::size_t length) {
        const std::size_t from = valueStart(frameBytes);
        const std::span<const std::uint8_t> stored(frameBytes + from, length - 4 - from);
        if (cipher_ == nullptr) {
            ByteReader reader(stored, &registry_);
            reader.setArena(&arena_);
            return reader.read();
        }
        const auto out = plain_.room(stored.size());
        const std::size_t n = cipher_->decrypt(stored, out);
        ByteReader reader(out.first(n), &registry_);
        reader.setArena(&arena_);
        return reader.read();
    }

    FileWindow window_;
    std::size_t readAhead_;
    KeyIndex& index_;
    const AdapterRegistry& registry_;
    const BoxCipher* cipher_;
    PlainBuffer plain_;
    // The loaded values lie together, one after another in the box's order.
    ValueArena arena_;
    std::size_t pending_ = 0;
};

}  // namespace

LoadedBox loadBoxFile(File& file, std::uint64_t size, KeyIndex& index, const AdapterRegistry& registry,
                      const BoxCipher* cipher) {
    Loader loader(file, size, index, registry, cipher);
    LoadedBox loaded;
    loaded.damagedAt = loader.replayFrames();
    loaded.bytesRead = static_cast<std::int64_t>(loader.bytesRead());
    loader.readPendingValues();
    return loaded;
}

}  // namespace pellik
