#include "box_load.h"

#include <openssl/crypto.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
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

constexpr std::size_t kHugePageBytes = 2 << 20;
constexpr std::size_t kWindowBytes = kLoadWindowBytes;
constexpr std::uint64_t kWholeFileBytes = kLoadWholeFileBytes;
constexpr std::uint64_t kHugePageFileBytes = kLoadHugePageFileBytes;

// How many stretches of the file a load has in hand at once: one being
// replayed, the others read meanwhile, or being decoded; and one more for
// each decode worker.
constexpr std::size_t kStretches = 4;
// A load's decode workers at most: with more, the read of the file bounds
// the load all the same.
constexpr std::size_t kMostDecodeWorkers = 2;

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
        constexpr std::size_t kHuge = kHugePageBytes;
        bytes = (bytes + kHuge - 1) / kHuge * kHuge;
        void* mapped = ::mmap(nullptr, bytes + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return;
        mapped_ = static_cast<std::uint8_t*>(mapped);
        mappedBytes_ = bytes + kHuge;
        const auto address = reinterpret_cast<std::uintptr_t>(mapped_);
        next_ = start_ = mapped_ + ((kHuge - address % kHuge) % kHuge);
        end_ = next_ + bytes;
        ::madvise(next_, bytes, MADV_HUGEPAGE);
    }
    LoadMemory(const LoadMemory&) = delete;
    LoadMemory& operator=(const LoadMemory&) = delete;
    ~LoadMemory() {
        if (mapped_ != nullptr) ::munmap(mapped_, mappedBytes_);
    }

    // Backs the region from `from` bytes on with memory now, on this thread,
    // rather than on the thread that first writes there (where the system
    // can: a hint).
    void populateFrom(std::size_t from) const {
#ifdef MADV_POPULATE_WRITE
        if (mapped_ != nullptr && from < static_cast<std::size_t>(end_ - start_)) {
            ::madvise(start_ + from, static_cast<std::size_t>(end_ - start_) - from, MADV_POPULATE_WRITE);
        }
#else
        (void)from;
#endif
    }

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
    std::uint8_t* start_ = nullptr;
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

// A frame whose length was checked, as the scan hands it on (its CRC is
// checked with its decode).
struct CheckedFrame {
    // Where it starts in its stretch's bytes.
    std::uint32_t at = 0;
    std::uint32_t length = 0;
    // A large value met first for its key (only such a one is decoded at once).
    bool firstLarge = false;
};

// What the decode made of a checked frame: its record, with its value when
// that is small, or the failure its replay raises in file order.
struct DecodedFrame {
    Frame frame;
    // Reading its key or its small value failed.
    std::exception_ptr error;
    // Its value is of more than kDecodeAtOnceBytes and was not decoded: the
    // replay's rule says when it is.
    bool large = false;
};

// One stretch of the file and the frames the scan found in it.
struct Stretch {
    Buffer bytes;
    std::uint64_t base = 0;
    std::size_t filled = 0;
    std::vector<CheckedFrame> frames;
    // Its frames as the decode made them, one for each checked frame, once
    // `ready`.
    std::vector<DecodedFrame> decoded;
    bool ready = false;
    // The replay is done with it, but for the large values it handed to the
    // decode workers and they have not decoded yet.
    bool replayed = false;
    std::size_t largeDecodes = 0;
    // The scan ended in this stretch: at the end of the file, at a damaged
    // frame (damagedAt), or with a read failure (error).
    bool last = false;
    std::int64_t damagedAt = -1;
    std::exception_ptr error;
    // The decode of its frames could not be done (no memory for them).
    std::exception_ptr failure;
    // Where the first of its frames that failed its CRC starts, once
    // decoded; -1 when none did. The load ends there: the frames after it,
    // the scan's end and its failure are not looked at.
    std::int64_t failedCrcAt = -1;

    // Once grown past `n` bytes for a large frame, gives that memory back
    // and holds nothing.
    void shrink(std::size_t n) {
        if (bytes.capacity() <= n) return;
        bytes.shrink(n);
        filled = 0;
        frames.clear();
        decoded.clear();
    }

    bool holds(std::uint64_t offset, std::size_t n) const {
        return bytes.data() != nullptr && offset >= base && offset - base <= filled && n <= filled - (offset - base);
    }
};

// The first step of a load: reads the file in stretches, checks every
// frame's length in file order up to the first frame cut short or of a
// length no frame has, and notes which large values are met first for
// their keys. The CRCs are checked with the decode, which may run on other
// threads: a frame that fails its CRC ends the load there, as one cut short
// does, and what the scan read past it is not looked at.
class FrameScan {
public:
    FrameScan(File& file, std::uint64_t size) : file_(file), size_(size), stretchBytes_(kWindowBytes) {}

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

    // Checks the lengths of frames until about `bytes` of them are checked,
    // the stretch is full, or the scan ends.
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
            CheckedFrame& frame = stretch.frames.emplace_back(CheckedFrame{.at = frameAt, .length = length});
            prepareValue(frame, frameBytes);
            at_ += length;
            checked += length;
        }
    }

    void damaged(Stretch& stretch, std::int64_t offset) {
        stretch.last = true;
        stretch.damagedAt = offset;
    }

    // Notes whether the value is large and met first for its key. Nothing
    // here fails the load: a key or a value that cannot be read is the
    // replay's to judge, in file order.
    void prepareValue(CheckedFrame& frame, const std::uint8_t* frameBytes) {
        if (frameBytes[4] > 1) return;  // a key type the replay refuses
        const std::size_t from = valueStart(frameBytes);
        if (from > frame.length - 4 || frame.length - 4 - from <= kDecodeAtOnceBytes) return;
        try {
            ByteReader reader(std::span(frameBytes + 4, from - 4));
            frame.firstLarge = largeKeys_.insert(reader.readKey()).second;
        } catch (const StorageError&) {
        }
    }

    File& file_;
    std::uint64_t size_;
    const std::size_t stretchBytes_;
    // Where the next frame starts.
    std::uint64_t at_ = 0;
    // The keys of the large values met so far.
    std::unordered_set<Key, KeyHash> largeKeys_;
};

// A stored value's bytes, read through the adapters into `arena`.
Value readStored(std::span<const std::uint8_t> stored, const AdapterRegistry& registry, ValueArena& arena) {
    ByteReader reader(stored, &registry);
    reader.setArena(&arena);
    return reader.read();
}

// The value of the frame `frameBytes` of `length` bytes (its key read
// already), decrypted into `plain` when the box is encrypted.
Value decodeFrameValue(const std::uint8_t* frameBytes, std::size_t length, const BoxCipher* cipher,
                       const AdapterRegistry& registry, ValueArena& arena, Buffer& plain) {
    const std::size_t from = valueStart(frameBytes);
    const std::span<const std::uint8_t> stored(frameBytes + from, length - 4 - from);
    if (cipher == nullptr) return readStored(stored, registry, arena);
    std::uint8_t* out = plain.reserve(stored.size(), 0);
    const std::size_t n = cipher->decrypt(stored, std::span(out, stored.size()));
    return readStored(std::span(out, n), registry, arena);
}

// A checked frame's value.
Value decodeChecked(const Stretch& stretch, const CheckedFrame& checked, const BoxCipher* cipher,
                    const AdapterRegistry& registry, ValueArena& arena, Buffer& plain) {
    return decodeFrameValue(stretch.bytes.data() + checked.at, checked.length, cipher, registry, arena, plain);
}

// Checks the CRC of every frame of `stretch` up to the first that fails
// it, reads their keys and decodes each small value (decrypted into `plain`
// one at a time). Nothing here needs the index, so a decode worker does it
// while the replay fills the index from the stretches before. Raises
// nothing: the replay raises each frame's failure when it reaches that
// frame.
void decodeStretch(Stretch& stretch, const BoxCipher* cipher, const AdapterRegistry& registry, ValueArena& arena,
                   Buffer& plain) {
    const std::uint32_t seed = cipher != nullptr ? cipher->keyCrc() : 0;
    stretch.decoded.clear();
    stretch.failure = nullptr;
    stretch.failedCrcAt = -1;
    stretch.decoded.reserve(stretch.frames.size());
    for (const CheckedFrame& checked : stretch.frames) {
        const std::uint8_t* frameBytes = stretch.bytes.data() + checked.at;
        const std::size_t crcAt = checked.length - 4;
        if (crc32({frameBytes, crcAt}, seed) != loadLittleEndian<std::uint32_t>(frameBytes + crcAt)) {
            stretch.failedCrcAt = static_cast<std::int64_t>(stretch.base + checked.at);
            return;
        }
        DecodedFrame& out = stretch.decoded.emplace_back();
        Frame& frame = out.frame;
        try {
            ByteReader reader(std::span(frameBytes + 4, checked.length - 8));
            frame.key = reader.readKey();
            frame.deleted = reader.availableBytes() == 0;
            frame.length = checked.length;
            frame.offset = static_cast<std::int64_t>(stretch.base + checked.at);
            if (frame.deleted) continue;
            if (reader.availableBytes() > kDecodeAtOnceBytes) {
                out.large = true;
                continue;
            }
            frame.value = decodeChecked(stretch, checked, cipher, registry, arena, plain);
        } catch (...) {
            out.error = std::current_exception();
        }
    }
}

// How many decode workers a load of a large file has: a few, where the
// machine has cores for them beside the scan and the replay; none on a
// machine of one or two.
std::size_t decodeWorkerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 2 ? std::min<std::size_t>(cores - 2, kMostDecodeWorkers) : 0;
}

// A large value the replay wants now, decoded by a worker while the replay
// goes on: the value of the frame of `key` at `offset`, which the replay
// takes once it is done if that frame is still the key's live one.
struct LargeDecode {
    std::size_t stretch = 0;
    std::size_t frame = 0;
    Key key;
    std::int64_t offset = 0;
    Value value;
    // Any failure but that of its bytes, raised as the replay would have
    // raised it.
    std::exception_ptr error = nullptr;
    // Its bytes could not be read: left in the file, as the replay leaves
    // such a value.
    bool unreadable = false;
    bool done = false;
};

// Hands the stretches of a scan to the replay in file order, decoded. For a
// file too large to be read in one go they are read on a thread of their
// own, so that reading the next stretches goes on while the replay fills
// the index with the last, and checked, decrypted and decoded on a few
// decode workers, each a stretch at a time; else scanned on the replay's
// thread as it asks. Where no thread can be had, the replay does the work
// itself: without a scan thread the scan and the decode, without a worker
// the decode.
class ScannedStretches {
public:
    ScannedStretches(File& file, std::uint64_t size, const BoxCipher* cipher, const AdapterRegistry& registry)
        : scan_(file, size),
          registry_(registry),
          cipher_(cipher),
          count_(kStretches + decodeWorkerCount()),
          memory_(count_ * kWindowBytes) {
        for (std::size_t i = 0; i < count_; ++i) stretches_[i].bytes.give(memory_.take(kWindowBytes), kWindowBytes);
        for (std::size_t i = kStretches; i < count_; ++i) {
            try {
                workers_[started_].thread = std::thread([this, worker = &workers_[started_]] { decodeAhead(*worker); });
                ++started_;
            } catch (const std::system_error&) {
                // The workers started decode; with none, the replay does.
                break;
            }
        }
        try {
            thread_ = std::thread([this] { scanAhead(); });
        } catch (const std::system_error&) {
            // No thread to be had: the replay scans and decodes as it goes.
            stopWorkers();
        }
    }
    ScannedStretches(const ScannedStretches&) = delete;
    ScannedStretches& operator=(const ScannedStretches&) = delete;
    ~ScannedStretches() { finish(); }

    // The next stretch, decoded, until one that is `last`.
    Stretch& next() {
        Stretch& stretch = stretches_[taken_ % count_];
        if (!thread_.joinable()) {
            Stretch* previous = taken_ > 0 ? &stretches_[(taken_ - 1) % count_] : nullptr;
            scan_.fill(stretch, previous);
            // Done with: one large frame at most is held at a time.
            if (previous != nullptr) previous->shrink(kWindowBytes);
        } else {
            std::unique_lock lock(mutex_);
            replayWaits_.wait(lock, [&] { return scanned_ > taken_ && (started_ == 0 || stretch.ready); });
        }
        if (!stretch.ready) {
            decodeStretch(stretch, cipher_, registry_, arena_, plain_);
            plain_.shrink(kWindowBytes);
        }
        ++taken_;
        return stretch;
    }
    // Whether decode workers take the large values the replay wants.
    bool decodesLarge() const { return started_ > 0; }
    // Hands the large value of the `frame`th frame of the stretch taken last
    // to the decode workers; the stretch is kept until it is decoded.
    void decodeLarge(std::size_t frame, const Key& key, std::int64_t offset) {
        const std::size_t stretch = (taken_ - 1) % count_;
        std::lock_guard lock(mutex_);
        large_.push_back(LargeDecode{.stretch = stretch, .frame = frame, .key = key, .offset = offset, .value = {}});
        ++stretches_[stretch].largeDecodes;
        ++largeDecodes_;
        workersWait_.notify_one();
    }
    // The large values decoded since the last call, in the order they were
    // handed on.
    std::vector<LargeDecode> takeDecodedLarge() {
        std::vector<LargeDecode> taken;
        if (!decodesLarge()) return taken;
        std::lock_guard lock(mutex_);
        while (!large_.empty() && large_.front().done) {
            taken.push_back(std::move(large_.front()));
            large_.pop_front();
            --largeClaimed_;
        }
        return taken;
    }
    // Waits until every large value handed on is decoded.
    void awaitLarge() {
        if (!decodesLarge()) return;
        std::unique_lock lock(mutex_);
        replayWaits_.wait(lock, [&] { return largeDecodes_ == 0; });
    }

    // The stretch taken last is done with, but for the large values handed
    // on from it.
    void release() {
        Stretch& stretch = stretches_[(taken_ - 1) % count_];
        // What the replay did not keep goes now, on this thread.
        stretch.decoded.clear();
        if (!thread_.joinable()) return;
        std::lock_guard lock(mutex_);
        stretch.replayed = true;
        releaseDone();
    }

    // Stops the scan and the decode (a large value handed on and not yet
    // decoded is dropped); afterwards the cipher is the caller's again.
    void finish() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            scanWaits_.notify_all();
            workersWait_.notify_all();
        }
        thread_.join();
        stopWorkers();
    }

    std::uint64_t size() const { return scan_.size(); }
    // The stretch holding the file's bytes [offset, offset + n), if any.
    const Stretch* holding(std::uint64_t offset, std::size_t n) const {
        for (std::size_t i = 0; i < count_; ++i) {
            if (stretches_[i].holds(offset, n)) return &stretches_[i];
        }
        return nullptr;
    }

private:
    // A decode worker, with the memory its values are carved from and the
    // plaintext of the value it decodes.
    struct DecodeWorker {
        std::thread thread;
        ValueArena arena;
        Buffer plain{true};
    };

    void scanAhead() {
        pthread_setname_np(pthread_self(), "pellik scan");
        // After a stretch grown for a large frame, the scan waits until the
        // replay is done with it: then one large frame at most is held,
        // and the load takes no more memory than a frame, its plaintext and
        // a few stretches.
        bool grown = false;
        for (std::size_t i = 0;; ++i) {
            {
                std::unique_lock lock(mutex_);
                scanWaits_.wait(lock,
                                [&] { return stopped_ || (i - released_ < count_ && (!grown || released_ == i)); });
                if (stopped_) return;
            }
            Stretch& stretch = stretches_[i % count_];
            Stretch* previous = i > 0 ? &stretches_[(i - 1) % count_] : nullptr;
            // A grown stretch is let go of once the replay is done with it,
            // before the next is filled; else it would wait for its turn to
            // be filled again, and each of the stretches in hand could hold
            // a large frame.
            if (grown) previous->shrink(kWindowBytes);
            scan_.fill(stretch, previous);
            grown = stretch.bytes.capacity() > kWindowBytes;
            std::lock_guard lock(mutex_);
            ++scanned_;
            if (started_ > 0) {
                workersWait_.notify_one();
            } else {
                replayWaits_.notify_one();
            }
            if (stretch.last) return;
        }
    }

    void stopWorkers() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            workersWait_.notify_all();
        }
        for (std::size_t i = 0; i < started_; ++i) workers_[i].thread.join();
        started_ = 0;
    }

    // Under the lock: the stretches the replay is done with, in file order,
    // may be filled again once their large values are decoded.
    void releaseDone() {
        const std::size_t before = released_;
        while (released_ < taken_) {
            Stretch& stretch = stretches_[released_ % count_];
            if (!stretch.replayed || stretch.largeDecodes > 0) break;
            stretch.replayed = false;
            stretch.ready = false;
            ++released_;
        }
        if (released_ != before) scanWaits_.notify_one();
    }

    // Decodes the stretches scanned and not yet taken by another worker, in
    // file order, and between them the large values the replay hands on,
    // until the load stops.
    void decodeAhead(DecodeWorker& worker) {
        pthread_setname_np(pthread_self(), "pellik decode");
        // While the scan reads its first stretches, the first worker has
        // the memory of the later ones backed: fresh memory costs a fault and
        // the zeroing of a huge page where it is first written.
        if (&worker == &workers_[0]) memory_.populateFrom(kHugePageBytes);
        std::unique_lock lock(mutex_);
        for (;;) {
            workersWait_.wait(lock, [&] { return stopped_ || claimed_ < scanned_ || largeClaimed_ < large_.size(); });
            if (stopped_) return;
            if (claimed_ < scanned_) {
                Stretch& stretch = stretches_[claimed_++ % count_];
                lock.unlock();
                try {
                    decodeStretch(stretch, cipher_, registry_, worker.arena, worker.plain);
                } catch (...) {
                    // Out of memory for the decoded frames.
                    stretch.failure = std::current_exception();
                }
                worker.plain.shrink(kWindowBytes);
                lock.lock();
                stretch.ready = true;
                replayWaits_.notify_one();
                continue;
            }
            // Its place stays put while the replay hands on more and takes
            // those decoded before it.
            LargeDecode& large = large_[largeClaimed_++];
            lock.unlock();
            Stretch& stretch = stretches_[large.stretch];
            try {
                large.value =
                    decodeChecked(stretch, stretch.frames[large.frame], cipher_, registry_, worker.arena, worker.plain);
            } catch (const StorageError&) {
                large.unreadable = true;
            } catch (...) {
                large.error = std::current_exception();
            }
            // One large plaintext at most is held at a time.
            worker.plain.shrink(kWindowBytes);
            lock.lock();
            large.done = true;
            --stretch.largeDecodes;
            if (--largeDecodes_ == 0) replayWaits_.notify_one();
            releaseDone();
        }
    }

    FrameScan scan_;
    const AdapterRegistry& registry_;
    const BoxCipher* cipher_;
    // The stretches in hand: a few ahead of the replay, and one more for
    // each decode worker.
    std::size_t count_;
    LoadMemory memory_;
    Stretch stretches_[kStretches + kMostDecodeWorkers];
    std::size_t taken_ = 0;
    // Where the replay decodes when no worker does.
    ValueArena arena_;
    Buffer plain_{true};
    std::thread thread_;
    DecodeWorker workers_[kMostDecodeWorkers];
    std::size_t started_ = 0;
    std::mutex mutex_;
    // Each thread waits on its own: the scan for room, the workers for
    // work, the replay for what it takes.
    std::condition_variable scanWaits_;
    std::condition_variable workersWait_;
    std::condition_variable replayWaits_;
    std::size_t scanned_ = 0;
    std::size_t claimed_ = 0;
    std::size_t released_ = 0;
    // The large values handed on and not yet taken back, in order: the
    // first largeClaimed_ are (or were) being decoded; largeDecodes_ are not
    // decoded yet.
    std::deque<LargeDecode> large_;
    std::size_t largeClaimed_ = 0;
    std::size_t largeDecodes_ = 0;
    bool stopped_ = false;
};

// The buffer of a file read in one go: one allocation like any other, so
// that once it is freed the allocator keeps the memory of the records for
// the next open (it takes a large block freed as the sign that such blocks
// come again; an aligned allocation would not do, as it asks for more than
// it leaves), holding whole huge pages, asked for as such: memory the
// allocator has to get fresh for it then comes in a few huge pages rather
// than thousands of 4 KiB ones.
class HugePageBuffer {
public:
    explicit HugePageBuffer(std::size_t bytes) {
        if (bytes == 0) return;
        constexpr std::size_t kHuge = kHugePageBytes;
        const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
        allocation_ = static_cast<std::uint8_t*>(std::malloc(rounded + kHuge));
        if (allocation_ == nullptr) return;
        const auto address = reinterpret_cast<std::uintptr_t>(allocation_);
        data_ = allocation_ + ((kHuge - address % kHuge) % kHuge);
        size_ = rounded;
        ::madvise(data_, rounded, MADV_HUGEPAGE);
    }
    HugePageBuffer(const HugePageBuffer&) = delete;
    HugePageBuffer& operator=(const HugePageBuffer&) = delete;
    ~HugePageBuffer() { std::free(allocation_); }

    // Empty when there is none.
    std::span<std::uint8_t> bytes() const { return {data_, size_}; }

private:
    std::uint8_t* allocation_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

class Loader {
public:
    Loader(File& file, std::uint64_t size, KeyIndex& index, const AdapterRegistry& registry, const BoxCipher* cipher)
        : file_(file),
          size_(size),
          fileBuffer_(size >= kHugePageFileBytes && size <= kWholeFileBytes ? static_cast<std::size_t>(size) : 0),
          whole_(size > kWholeFileBytes ? std::nullopt
                                        : std::optional<FileWindow>(std::in_place, file, size, fileBuffer_.bytes())),
          index_(index),
          registry_(registry),
          cipher_(cipher) {
        if (size > kWholeFileBytes) stretches_.emplace(file, size, cipher, registry);
    }

    // The first pass: every frame up to the first damaged one goes to the
    // index, a small value decoded, a large one as the rule above says.
    // Returns the offset of the damaged frame, or -1.
    std::int64_t replayFrames() {
        if (whole_) return replayInOneGo();
        for (;;) {
            Stretch& stretch = stretches_->next();
            if (stretch.failure) std::rethrow_exception(stretch.failure);
            takeLarge();
            for (std::size_t i = 0; i < stretch.decoded.size(); ++i) replay(stretch, i);
            // Once released, the stretch may be filled again.
            const bool failedCrc = stretch.failedCrcAt >= 0;
            const bool last = stretch.last || failedCrc;
            const std::int64_t damagedAt = failedCrc ? stretch.failedCrcAt : stretch.damagedAt;
            const std::exception_ptr error = failedCrc ? nullptr : stretch.error;
            stretches_->release();
            if (last) {
                stretches_->awaitLarge();
                takeLarge();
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

    // Puts the `i`th frame of `stretch` in the index, as it was decoded; a
    // large value decoded now or left for later as the rule above says.
    void replay(Stretch& stretch, std::size_t i) {
        DecodedFrame& decoded = stretch.decoded[i];
        if (decoded.error) std::rethrow_exception(decoded.error);
        Frame& frame = decoded.frame;
        if (decoded.large) {
            const CheckedFrame& checked = stretch.frames[i];
            if (checked.firstLarge && index_.find(frame.key) == nullptr && stretches_->decodesLarge()) {
                // Its value comes in later (takeLarge).
                stretches_->decodeLarge(i, frame.key, frame.offset);
            } else if (!decodeLargeAtOnce(frame, stretch, checked)) {
                frame.lazy = true;
                ++pending_;
            }
        }
        const auto displaced = index_.insertFrame(std::move(frame), false);
        if (displaced && displaced->lazy) --pending_;
    }

    // Puts the large values the decode workers have decoded since in their
    // frames, where those are still live; a value that could not be read is
    // left for later as decodeLargeAtOnce leaves it.
    void takeLarge() {
        for (LargeDecode& large : stretches_->takeDecodedLarge()) {
            if (large.error) std::rethrow_exception(large.error);
            Frame* frame = index_.findMutable(large.key);
            // Displaced since: dropped.
            if (frame == nullptr || frame->offset != large.offset) continue;
            if (large.unreadable) {
                frame->lazy = true;
                ++pending_;
            } else {
                frame->value = std::move(large.value);
            }
        }
    }

    // Decodes the large value of `frame` now when it is the first of its key
    // and its record is not live. False when it is left for later, also
    // when its bytes cannot be read: that fails the load only if the frame
    // is still live at the end (a dead frame failed no load before it was
    // decoded at once, and must not now).
    bool decodeLargeAtOnce(Frame& frame, const Stretch& stretch, const CheckedFrame& checked) {
        if (!checked.firstLarge || index_.find(frame.key) != nullptr) return false;
        try {
            frame.value = decodeChecked(stretch, checked, cipher_, registry_, arena_, plain_);
            plain_.shrink(kWindowBytes);
            return true;
        } catch (const StorageError&) {
            plain_.shrink(kWindowBytes);
            return false;
        }
    }

    // A frame's value, decrypted here when the box is encrypted.
    Value decodeValue(const std::uint8_t* frameBytes, std::size_t length) {
        return decodeFrameValue(frameBytes, length, cipher_, registry_, arena_, plain_);
    }

    File& file_;
    const std::uint64_t size_;
    // A file of up to kWholeFileBytes is read in one go, from
    // kHugePageFileBytes on into a buffer of whole huge pages; a larger one
    // in stretches, scanned on a thread of their own.
    HugePageBuffer fileBuffer_;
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
