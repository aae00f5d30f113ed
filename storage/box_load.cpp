#include "box_load.h"

#include <openssl/crypto.h>
#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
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
constexpr std::uint64_t kMappedFileBytes = kLoadMappedFileBytes;

// How many stretches of the file a load has in hand at once: one being
// replayed, the others read, checked and decrypted meanwhile.
constexpr std::size_t kStretches = 4;

// A value of more bytes than this is decoded at once only when its record is
// not live (and, read ahead on the scan thread, when no earlier frame held
// its key as a large value): most large records are written once, and are
// then read once, while their frame is at hand. A record rewritten often
// (the order of a list, say) leaves many dead copies that would cost more to
// decrypt and decode than to read twice, so a large value of a key met again
// waits in the file until the whole file has been replayed, and is read back
// only when it is still live. One decoded at once and displaced later is
// simply dropped.
constexpr std::size_t kDecodeAtOnceBytes = 4 << 10;

// A stretch of the file's bytes held in one buffer that is used again for
// every read and grows only for a frame larger than itself.
class FileWindow {
public:
    // Its first bytes are read into `first` when they fit there.
    FileWindow(File& file, std::uint64_t size, std::span<std::uint8_t> first = {})
        : file_(file), size_(size), first_(first) {}

    // The bytes [offset, offset + n), or nullptr when the file ends before.
    // When they are not held yet, reads from `offset` on as far as `ahead`
    // bytes (at least n), keeping what it already holds from there.
    const std::uint8_t* bytes(std::uint64_t offset, std::size_t n, std::size_t ahead) {
        if (offset >= base_ && offset - base_ <= filled_ && n <= filled_ - (offset - base_)) {
            return data_ + (offset - base_);
        }
        if (offset > size_ || n > size_ - offset) return nullptr;
        ahead = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(ahead, n), size_ - offset));
        std::size_t keep = 0;
        const std::uint8_t* kept = nullptr;
        if (offset >= base_ && offset - base_ < filled_) {
            keep = filled_ - static_cast<std::size_t>(offset - base_);
            kept = data_ + (offset - base_);
        }
        if (ahead > capacity_ && capacity_ == 0 && ahead <= first_.size()) {
            data_ = first_.data();
            capacity_ = first_.size();
        } else if (ahead > capacity_) {
            std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[ahead]);
            if (keep > 0) std::memcpy(grown.get(), kept, keep);
            buffer_ = std::move(grown);
            data_ = buffer_.get();
            capacity_ = ahead;
        } else if (keep > 0) {
            std::memmove(data_, kept, keep);
        }
        base_ = offset;
        filled_ = keep;
        while (filled_ < ahead) {
            const std::size_t got = file_.readSome(base_ + filled_, std::span(data_ + filled_, ahead - filled_));
            if (got == 0) {
                // The file is shorter than it was: it ends here.
                size_ = base_ + filled_;
                break;
            }
            filled_ += got;
        }
        return filled_ >= n ? data_ : nullptr;
    }

    std::uint64_t size() const { return size_; }

private:
    File& file_;
    std::uint64_t size_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::span<std::uint8_t> first_;
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::uint64_t base_ = 0;
    std::size_t filled_ = 0;
};

// Where a checked frame's value starts: after its length and its key.
std::size_t valueStart(const std::uint8_t* frameBytes) {
    return frameBytes[4] == 0 ? 4 + 1 + 4 : 4 + 2 + std::size_t{frameBytes[5]};
}

// The buffers of a load, in one region of memory mapped for it alone and
// returned when it ends, in huge pages where the system gives them: fresh
// memory faulted in 4 KiB at a time costs more than reading the file.
class LoadMemory {
public:
    explicit LoadMemory(std::size_t bytes) {
        if (bytes == 0) return;
        constexpr std::size_t kHuge = 2 << 20;
        bytes = (bytes + kHuge - 1) / kHuge * kHuge;
        void* mapped = ::mmap(nullptr, bytes + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return;
        mapped_ = static_cast<std::uint8_t*>(mapped);
        mappedBytes_ = bytes + kHuge;
        const auto address = reinterpret_cast<std::uintptr_t>(mapped_);
        next_ = mapped_ + ((kHuge - address % kHuge) % kHuge);
        end_ = next_ + bytes;
        ::madvise(next_, bytes, MADV_HUGEPAGE);
    }
    LoadMemory(const LoadMemory&) = delete;
    LoadMemory& operator=(const LoadMemory&) = delete;
    ~LoadMemory() {
        if (mapped_ != nullptr) ::munmap(mapped_, mappedBytes_);
    }

    // What the region still has room for (nothing when it is not mapped).
    std::span<std::uint8_t> rest() const { return {next_, static_cast<std::size_t>(end_ - next_)}; }

    // n bytes of the region, or nullptr when it has no more room.
    std::uint8_t* take(std::size_t n) {
        if (mapped_ == nullptr || n > static_cast<std::size_t>(end_ - next_)) return nullptr;
        std::uint8_t* taken = next_;
        next_ += n;
        return taken;
    }

private:
    std::uint8_t* mapped_ = nullptr;
    std::size_t mappedBytes_ = 0;
    std::uint8_t* next_ = nullptr;
    std::uint8_t* end_ = nullptr;
};

// Bytes in memory given to it, or in an allocation of its own once it
// outgrows that. With `secret`, what it held is wiped when it is outgrown
// or let go.
class Buffer {
public:
    explicit Buffer(bool secret = false) : secret_(secret) {}
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { wipe(); }

    void give(std::uint8_t* memory, std::size_t n) {
        given_ = data_ = memory;
        givenCapacity_ = capacity_ = memory != nullptr ? n : 0;
    }
    std::uint8_t* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

    // Room for n bytes, the first `keep` staying as they are.
    std::uint8_t* reserve(std::size_t n, std::size_t keep) {
        if (n > capacity_) {
            const std::size_t grown = std::max(n, capacity_ + capacity_ / 2);
            std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[grown]);
            if (keep > 0) std::memcpy(bigger.get(), data_, keep);
            wipe();
            own_ = std::move(bigger);
            data_ = own_.get();
            capacity_ = grown;
            used_ = keep;
        }
        used_ = std::max(used_, n);
        return data_;
    }
    // Once grown past `n` bytes, lets go of what it holds and goes back to
    // the memory it was given.
    void shrink(std::size_t n) {
        if (!own_ || capacity_ <= n) return;
        wipe();
        own_.reset();
        data_ = given_;
        capacity_ = givenCapacity_;
    }

private:
    void wipe() {
        if (secret_ && data_ != nullptr) OPENSSL_cleanse(data_, used_);
        used_ = 0;
    }

    bool secret_;
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::unique_ptr<std::uint8_t[]> own_;
    std::uint8_t* given_ = nullptr;
    std::size_t givenCapacity_ = 0;
};

// A frame whose length and CRC were checked, as the scan hands it on.
struct CheckedFrame {
    // Where it starts in its stretch's bytes.
    std::uint32_t at = 0;
    std::uint32_t length = 0;
    // In an encrypted box, where the plaintext of its value lies in the
    // stretch's plaintext, when the scan decrypted it.
    std::uint32_t plainAt = 0;
    std::uint32_t plainLength = 0;
    // A large value met first for its key (only such a one is decoded at once).
    bool firstLarge = false;
    bool decrypted = false;
    // Its decryption failed (the stretch keeps the failure).
    bool failed = false;
};

// One stretch of the file and the frames the scan found in it.
struct Stretch {
    Buffer bytes;
    std::uint64_t base = 0;
    std::size_t filled = 0;
    std::vector<CheckedFrame> frames;
    // The failures of the decryptions that failed, by frame.
    std::vector<std::pair<std::size_t, std::exception_ptr>> failures;
    Buffer plain{true};
    std::size_t plainUsed = 0;
    // The scan ended in this stretch: at the end of the file, at a damaged
    // frame (damagedAt), or with a read failure (error).
    bool last = false;
    std::int64_t damagedAt = -1;
    std::exception_ptr error;

    // Once grown past `n` bytes for a large frame, gives that memory back
    // and holds nothing.
    void shrink(std::size_t n) {
        if (bytes.capacity() <= n && plain.capacity() <= n) return;
        bytes.shrink(n);
        plain.shrink(n);
        filled = 0;
        frames.clear();
        failures.clear();
        plainUsed = 0;
    }

    bool holds(std::uint64_t offset, std::size_t n) const {
        return bytes.data() != nullptr && offset >= base && offset - base <= filled && n <= filled - (offset - base);
    }
};

// The first step of a load: reads the file in stretches, checks every
// frame's length and CRC in file order up to the first damaged frame, and
// decrypts the values the load will decode at once. It owns the cipher for
// as long as it runs.
class FrameScan {
public:
    FrameScan(File& file, std::uint64_t size, const BoxCipher* cipher)
        : file_(file),
          size_(size),
          stretchBytes_(kWindowBytes),
          cipher_(cipher),
          seed_(cipher != nullptr ? cipher->keyCrc() : 0) {}

    // The size of the file as the scan found it (shorter when it was cut
    // short meanwhile).
    std::uint64_t size() const { return size_; }

    // Fills `stretch` with the next frames, continuing the bytes `previous`
    // (the stretch filled before, or null) holds past its last frame.
    void fill(Stretch& stretch, const Stretch* previous) { fill(stretch, previous, SIZE_MAX); }

private:
    enum class Reach { Held, Ends, Full };

    void fill(Stretch& stretch, const Stretch* previous, std::size_t bytes) {
        stretch.frames.clear();
        stretch.failures.clear();
        stretch.plainUsed = 0;
        stretch.last = false;
        stretch.damagedAt = -1;
        stretch.error = nullptr;
        stretch.base = at_;
        stretch.filled = 0;
        // A stretch grown for a large frame gives its memory back.
        stretch.shrink(stretchBytes_);
        if (previous != nullptr && previous->holds(at_, 0)) {
            const std::size_t carried = previous->filled - static_cast<std::size_t>(at_ - previous->base);
            reserve(stretch, std::max(carried, stretchBytes_));
            std::memcpy(stretch.bytes.data(), previous->bytes.data() + (at_ - previous->base), carried);
            stretch.filled = carried;
        }
        try {
            scan(stretch, bytes);
        } catch (...) {
            stretch.last = true;
            stretch.error = std::current_exception();
        }
    }

    static void reserve(Stretch& stretch, std::size_t n) { stretch.bytes.reserve(n, stretch.filled); }

    // Makes the file's bytes [offset, offset + n) held in `stretch`. Full
    // when they would not fit while it holds frames already (the next
    // stretch carries them on); Ends when the file ends before.
    Reach reach(Stretch& stretch, std::uint64_t offset, std::size_t n) {
        if (stretch.holds(offset, n)) return Reach::Held;
        if (offset > size_ || n > size_ - offset) return Reach::Ends;
        const std::size_t from = static_cast<std::size_t>(offset - stretch.base);
        if (from + n > std::max(stretch.bytes.capacity(), stretchBytes_)) {
            if (!stretch.frames.empty()) return Reach::Full;
            reserve(stretch, from + n);
        } else {
            reserve(stretch, stretchBytes_);
        }
        // Read ahead as far as the buffer holds, at least to offset + n.
        const std::uint64_t end = stretch.base + std::max(from + n, stretch.bytes.capacity());
        const auto ahead = static_cast<std::size_t>(std::min(end, size_) - stretch.base);
        while (stretch.filled < ahead) {
            const std::size_t got =
                file_.readSome(stretch.base + stretch.filled,
                               std::span(stretch.bytes.data() + stretch.filled, ahead - stretch.filled));
            if (got == 0) {
                // The file is shorter than it was: it ends here.
                size_ = stretch.base + stretch.filled;
                break;
            }
            stretch.filled += got;
        }
        return stretch.holds(offset, n) ? Reach::Held : Reach::Ends;
    }

    // Checks frames until about `bytes` of them are checked, the stretch is
    // full, or the scan ends.
    void scan(Stretch& stretch, std::size_t bytes) {
        for (std::size_t checked = 0; checked < bytes;) {
            if (at_ >= size_) {
                stretch.last = true;
                return;
            }
            const auto offset = static_cast<std::int64_t>(at_);
            Reach reached = reach(stretch, at_, 4);
            if (reached == Reach::Full) return;
            if (reached == Reach::Ends) {
                // A file cut short since its size was taken may end right here.
                stretch.last = true;
                stretch.damagedAt = at_ < size_ ? offset : -1;
                return;
            }
            const std::uint32_t length = loadLittleEndian<std::uint32_t>(stretch.bytes.data() + (at_ - stretch.base));
            if (length < kMinFrameLength || length > size_ - at_) return damaged(stretch, offset);
            reached = reach(stretch, at_, length);
            if (reached == Reach::Full) return;
            if (reached == Reach::Ends) return damaged(stretch, offset);
            const auto frameAt = static_cast<std::uint32_t>(at_ - stretch.base);
            const std::uint8_t* frameBytes = stretch.bytes.data() + frameAt;
            const std::size_t crcAt = length - 4;
            if (crc32({frameBytes, crcAt}, seed_) != loadLittleEndian<std::uint32_t>(frameBytes + crcAt)) {
                return damaged(stretch, offset);
            }
            CheckedFrame& frame = stretch.frames.emplace_back(CheckedFrame{.at = frameAt, .length = length});
            prepareValue(stretch, frame, frameBytes);
            at_ += length;
            checked += length;
        }
    }

    void damaged(Stretch& stretch, std::int64_t offset) {
        stretch.last = true;
        stretch.damagedAt = offset;
    }

    // Notes whether the value is large and met first, and decrypts what the
    // load decodes at once. Nothing here fails the load: a key or a value
    // that cannot be read is the replay's to judge, in file order.
    void prepareValue(Stretch& stretch, CheckedFrame& frame, const std::uint8_t* frameBytes) {
        if (frameBytes[4] > 1) return;  // a key type the replay refuses
        const std::size_t from = valueStart(frameBytes);
        if (from > frame.length - 4) return;
        const std::size_t stored = frame.length - 4 - from;
        if (stored == 0) return;  // a deletion
        if (stored > kDecodeAtOnceBytes) {
            try {
                ByteReader reader(std::span(frameBytes + 4, from - 4));
                frame.firstLarge = largeKeys_.insert(reader.readKey()).second;
            } catch (const StorageError&) {
                return;
            }
            if (!frame.firstLarge) return;
        }
        if (cipher_ == nullptr) return;
        try {
            std::uint8_t* out =
                stretch.plain.reserve(stretch.plainUsed + stored, stretch.plainUsed) + stretch.plainUsed;
            const std::size_t n = cipher_->decrypt(std::span(frameBytes + from, stored), std::span(out, stored));
            frame.plainAt = static_cast<std::uint32_t>(stretch.plainUsed);
            frame.plainLength = static_cast<std::uint32_t>(n);
            frame.decrypted = true;
            stretch.plainUsed += n;
        } catch (const StorageError&) {
            frame.failed = true;
            stretch.failures.emplace_back(stretch.frames.size() - 1, std::current_exception());
        }
    }

    File& file_;
    std::uint64_t size_;
    const std::size_t stretchBytes_;
    const BoxCipher* cipher_;
    const std::uint32_t seed_;
    // Where the next frame starts.
    std::uint64_t at_ = 0;
    // The keys of the large values met so far.
    std::unordered_set<Key, KeyHash> largeKeys_;
};

// Hands the stretches of a scan to the replay in file order: scanned on a
// thread of their own for a file too large to be read in one go, so that
// reading, checking and decrypting the next frames goes on while the replay
// decodes the last; else scanned on the replay's thread as it asks.
class ScannedStretches {
public:
    ScannedStretches(File& file, std::uint64_t size, const BoxCipher* cipher)
        : scan_(file, size, cipher), memory_(2 * kStretches * kWindowBytes) {
        for (std::size_t i = 0; i < kStretches; ++i) {
            stretches_[i].bytes.give(memory_.take(kWindowBytes), kWindowBytes);
            if (cipher != nullptr) stretches_[i].plain.give(memory_.take(kWindowBytes), kWindowBytes);
        }
        try {
            thread_ = std::thread([this] { scanAhead(); });
        } catch (const std::system_error&) {
            // No thread to be had: the replay scans as it goes.
        }
    }
    ScannedStretches(const ScannedStretches&) = delete;
    ScannedStretches& operator=(const ScannedStretches&) = delete;
    ~ScannedStretches() { finish(); }

    // The next stretch, until one that is `last`.
    Stretch& next() {
        Stretch& stretch = stretches_[taken_ % kStretches];
        if (!thread_.joinable()) {
            Stretch* previous = taken_ > 0 ? &stretches_[(taken_ - 1) % kStretches] : nullptr;
            scan_.fill(stretch, previous);
            // Done with: one large frame at most is held at a time.
            if (previous != nullptr) previous->shrink(kWindowBytes);
        } else {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return scanned_ > taken_; });
        }
        ++taken_;
        return stretch;
    }
    // The stretch taken last is done with.
    void release() {
        if (!thread_.joinable()) return;
        std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }

    // Stops the scan; afterwards the cipher is the caller's again.
    void finish() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            changed_.notify_all();
        }
        thread_.join();
    }

    std::uint64_t size() const { return scan_.size(); }
    // The stretch holding the file's bytes [offset, offset + n), if any.
    const Stretch* holding(std::uint64_t offset, std::size_t n) const {
        for (const Stretch& stretch : stretches_) {
            if (stretch.holds(offset, n)) return &stretch;
        }
        return nullptr;
    }

private:
    void scanAhead() {
        // After a stretch grown for a large frame, the scan waits until the
        // replay is done with it: then one large frame at most is held,
        // and the load takes no more memory than a frame, its plaintext and
        // a few stretches.
        bool grown = false;
        for (std::size_t i = 0;; ++i) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock,
                              [&] { return stopped_ || (i - released_ < kStretches && (!grown || released_ == i)); });
                if (stopped_) return;
            }
            Stretch& stretch = stretches_[i % kStretches];
            Stretch* previous = i > 0 ? &stretches_[(i - 1) % kStretches] : nullptr;
            // A grown stretch is let go of once the replay is done with it,
            // before the next is filled; else it would wait for its turn to
            // be filled again, and each of the stretches in hand could hold
            // a large frame.
            if (grown) previous->shrink(kWindowBytes);
            scan_.fill(stretch, previous);
            grown = stretch.bytes.capacity() > kWindowBytes || stretch.plain.capacity() > kWindowBytes;
            std::lock_guard lock(mutex_);
            ++scanned_;
            changed_.notify_all();
            if (stretch.last) return;
        }
    }

    FrameScan scan_;
    LoadMemory memory_;
    Stretch stretches_[kStretches];
    std::size_t taken_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t scanned_ = 0;
    std::size_t released_ = 0;
    bool stopped_ = false;
};

class Loader {
public:
    Loader(File& file, std::uint64_t size, KeyIndex& index, const AdapterRegistry& registry, const BoxCipher* cipher)
        : file_(file),
          size_(size),
          fileMemory_(size >= kMappedFileBytes && size <= kWholeFileBytes ? static_cast<std::size_t>(size) : 0),
          whole_(size > kWholeFileBytes ? std::nullopt
                                        : std::optional<FileWindow>(std::in_place, file, size, fileMemory_.rest())),
          index_(index),
          registry_(registry),
          cipher_(cipher) {
        if (size > kWholeFileBytes) stretches_.emplace(file, size, cipher);
    }

    // The first pass: every frame up to the first damaged one goes to the
    // index, a small value decoded, a large one as the rule above says.
    // Returns the offset of the damaged frame, or -1.
    std::int64_t replayFrames() {
        if (whole_) return replayInOneGo();
        for (;;) {
            Stretch& stretch = stretches_->next();
            for (const CheckedFrame& checked : stretch.frames) replay(stretch, checked);
            // Once released, the stretch may be filled again.
            const bool last = stretch.last;
            const std::int64_t damagedAt = stretch.damagedAt;
            const std::exception_ptr error = stretch.error;
            stretches_->release();
            if (last) {
                if (error) std::rethrow_exception(error);
                stretches_->finish();
                return damagedAt;
            }
        }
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
        std::optional<FileWindow> window;
        if (!whole_) window.emplace(file_, stretches_->size());
        for (Frame* frame : pending) {
            const auto offset = static_cast<std::uint64_t>(frame->offset);
            const auto length = static_cast<std::size_t>(frame->length);
            const std::uint8_t* frameBytes = nullptr;
            if (whole_) {
                frameBytes = whole_->bytes(offset, length, length);
            } else if (const Stretch* held = stretches_->holding(offset, length)) {
                frameBytes = held->bytes.data() + (offset - held->base);
            } else {
                frameBytes = window->bytes(offset, length, length);
            }
            if (frameBytes == nullptr) throw StorageError("The box file became shorter while it was read.");
            frame->value = decodeValue(frameBytes, length);
            frame->lazy = false;
        }
    }

    std::uint64_t bytesRead() const { return whole_ ? whole_->size() : stretches_->size(); }

private:
    // The first pass over a file read in one go, on this thread: each frame
    // is checked and replayed while it is in the cache, and a large value is
    // decoded at once when no record of its key is live.
    std::int64_t replayInOneGo() {
        FileWindow& window = *whole_;
        const std::uint32_t seed = cipher_ != nullptr ? cipher_->keyCrc() : 0;
        const auto readAhead = static_cast<std::size_t>(size_);
        std::uint64_t at = 0;
        while (at < window.size()) {
            const auto offset = static_cast<std::int64_t>(at);
            const std::uint8_t* head = window.bytes(at, 4, readAhead);
            // A file cut short since its size was taken may end right here.
            if (head == nullptr) return at < window.size() ? offset : -1;
            const std::uint32_t length = loadLittleEndian<std::uint32_t>(head);
            if (length < kMinFrameLength || length > window.size() - at) return offset;
            const std::uint8_t* frameBytes = window.bytes(at, length, std::max<std::size_t>(readAhead, length));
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
                } else if (index_.find(frame.key) != nullptr || !tryDecode(frame, frameBytes)) {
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

    // Decodes a large value at once; false, leaving it for the end, when its
    // bytes cannot be read (see decodeLargeAtOnce).
    bool tryDecode(Frame& frame, const std::uint8_t* frameBytes) {
        try {
            frame.value = decodeValue(frameBytes, frame.length);
            return true;
        } catch (const StorageError&) {
            return false;
        }
    }

    void replay(const Stretch& stretch, const CheckedFrame& checked) {
        const std::uint8_t* frameBytes = stretch.bytes.data() + checked.at;
        const std::uint32_t length = checked.length;
        ByteReader reader(std::span(frameBytes + 4, length - 8));
        Frame frame;
        frame.key = reader.readKey();
        frame.deleted = reader.availableBytes() == 0;
        frame.length = length;
        frame.offset = static_cast<std::int64_t>(stretch.base + checked.at);
        if (!frame.deleted) {
            if (reader.availableBytes() <= kDecodeAtOnceBytes) {
                frame.value = decodeChecked(stretch, checked);
            } else if (!decodeLargeAtOnce(frame, stretch, checked)) {
                frame.lazy = true;
                ++pending_;
            }
        }
        const auto displaced = index_.insertFrame(std::move(frame), false);
        if (displaced && displaced->lazy) --pending_;
    }

    // Decodes the large value of `frame` now when it is the first of its key
    // and its record is not live. False when it is left for later, also
    // when its bytes cannot be read: that fails the load only if the frame
    // is still live at the end (a dead frame failed no load before it was
    // decoded at once, and must not now).
    bool decodeLargeAtOnce(Frame& frame, const Stretch& stretch, const CheckedFrame& checked) {
        if (!checked.firstLarge || index_.find(frame.key) != nullptr) return false;
        try {
            frame.value = decodeChecked(stretch, checked);
            return true;
        } catch (const StorageError&) {
            return false;
        }
    }

    // A checked frame's value, from the plaintext the scan made of it.
    Value decodeChecked(const Stretch& stretch, const CheckedFrame& checked) {
        const std::uint8_t* frameBytes = stretch.bytes.data() + checked.at;
        if (cipher_ == nullptr) return decodeValue(frameBytes, checked.length);
        if (checked.failed) {
            for (const auto& [frame, failure] : stretch.failures) {
                if (&stretch.frames[frame] == &checked) std::rethrow_exception(failure);
            }
        }
        if (!checked.decrypted) throw StorageError("The box load skipped a value it decodes.");
        ByteReader reader(std::span(stretch.plain.data() + checked.plainAt, checked.plainLength), &registry_);
        reader.setArena(&arena_);
        return reader.read();
    }

    // A frame's value, decrypted here when the box is encrypted: only once
    // the scan has finished, which has the cipher until then.
    Value decodeValue(const std::uint8_t* frameBytes, std::size_t length) {
        const std::size_t from = valueStart(frameBytes);
        const std::span<const std::uint8_t> stored(frameBytes + from, length - 4 - from);
        if (cipher_ == nullptr) {
            ByteReader reader(stored, &registry_);
            reader.setArena(&arena_);
            return reader.read();
        }
        std::uint8_t* out = plain_.reserve(stored.size(), 0);
        const std::size_t n = cipher_->decrypt(stored, std::span(out, stored.size()));
        ByteReader reader(std::span(out, n), &registry_);
        reader.setArena(&arena_);
        return reader.read();
    }

    File& file_;
    const std::uint64_t size_;
    // A file of up to kWholeFileBytes is read in one go, from
    // kMappedFileBytes on into memory mapped for the load (the first touch
    // of a fresh 4 KiB page costs more than reading it from the cache); a
    // larger one in stretches, scanned on a thread of their own.
    LoadMemory fileMemory_;
    std::optional<FileWindow> whole_;
    std::optional<ScannedStretches> stretches_;
    KeyIndex& index_;
    const AdapterRegistry& registry_;
    const BoxCipher* cipher_;
    // Plaintext of the values decoded after the scan.
    Buffer plain_{true};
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
