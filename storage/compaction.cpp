#include "compaction.h"

#include <algorithm>
#include <memory>

namespace pellik {

namespace {

// The live frames are copied in runs of back-to-back frames, gathered into
// one buffer of this size and written with one call each time it fills: a
// compaction makes a few dozen system calls a megabyte, and reads no byte
// of a dead frame.
constexpr size_t kBufferSize = size_t{1} << 20;

class CompactionCopier {
public:
    CompactionCopier(File& box, File& out) : box_(box), out_(out), buffer_(new std::uint8_t[kBufferSize]) {}

    // Copies `length` bytes from `from` in the box file to the end of the
    // new file.
    void copy(std::uint64_t from, std::uint64_t length) {
        while (length > 0) {
            if (pending_ == kBufferSize) flush();
            const auto n = static_cast<size_t>(std::min<std::uint64_t>(length, kBufferSize - pending_));
            readFully(from, std::span(buffer_.get() + pending_, n));
            pending_ += n;
            from += n;
            length -= n;
        }
    }

    void flush() {
        if (pending_ == 0) return;
        writeFully(out_, written_, std::span<const std::uint8_t>(buffer_.get(), pending_));
        written_ += pending_;
        pending_ = 0;
    }

private:
    void readFully(std::uint64_t from, std::span<std::uint8_t> into) {
        size_t got = 0;
        while (got < into.size()) {
            const size_t n = box_.readSome(from + got, into.subspan(got));
            if (n == 0) throw StorageError("Could not compact box: Unexpected EOF.");
            got += n;
        }
    }

    File& box_;
    File& out_;
    // Not zeroed: every byte written is read first.
    std::unique_ptr<std::uint8_t[]> buffer_;
    size_t pending_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace

std::vector<std::int64_t> writeCompactedFrames(File& box, File& out, const std::vector<const Frame*>& frames) {
    std::vector<size_t> order;
    order.reserve(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i]->offset != -1) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return frames[a]->offset < frames[b]->offset; });

    std::vector<std::int64_t> newOffsets(frames.size(), -1);
    CompactionCopier copier(box, out);
    std::int64_t sum = 0;
    // The run of back-to-back live frames not copied yet.
    std::int64_t runStart = 0, runEnd = 0;
    for (size_t i : order) {
        const Frame& frame = *frames[i];
        if (frame.offset < runEnd || frame.length <= 0) {
            throw StorageError("Could not compact box: the frames overlap.");
        }
        if (frame.offset != runEnd) {
            copier.copy(static_cast<std::uint64_t>(runStart), static_cast<std::uint64_t>(runEnd - runStart));
            runStart = frame.offset;
        }
        runEnd = frame.offset + frame.length;
        newOffsets[i] = sum;
        sum += frame.length;
    }
    copier.copy(static_cast<std::uint64_t>(runStart), static_cast<std::uint64_t>(runEnd - runStart));
    copier.flush();
    return newOffsets;
}

}  // namespace pellik
