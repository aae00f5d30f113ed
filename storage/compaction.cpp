#include "compaction.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pellik {

namespace {

// Reads and writes go through buffers of this size: a compaction makes a
// few system calls a megabyte.
constexpr size_t kBufferSize = size_t{1} << 20;
// Dead bytes between two live frames are read along with them up to this
// many; a longer gap is skipped without being read.
constexpr std::uint64_t kLongestGapRead = 64 * 1024;

// A run of back-to-back live frames in the old file.
struct Run {
    std::uint64_t from;
    std::uint64_t length;
};

class CompactionCopier {
public:
    CompactionCopier(File& box, File& out)
        : box_(box),
          out_(out),
          readBuffer_(new std::uint8_t[kBufferSize]),
          writeBuffer_(new std::uint8_t[kBufferSize]) {}

    // Copies the runs, in their order, to the end of the new file.
    void copy(const std::vector<Run>& runs) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].length > kBufferSize) {
                copyLong(runs[i++]);
                continue;
            }
            // The runs that one read of at most a buffer takes in, with the
            // short gaps between them.
            const std::uint64_t start = runs[i].from;
            size_t last = i;
            while (last + 1 < runs.size() && runs[last + 1].length <= kBufferSize &&
                   runs[last + 1].from - (runs[last].from + runs[last].length) <= kLongestGapRead &&
                   runs[last + 1].from + runs[last + 1].length - start <= kBufferSize) {
                ++last;
            }
            const std::uint64_t end = runs[last].from + runs[last].length;
            readFully(start, std::span(readBuffer_.get(), static_cast<size_t>(end - start)));
            for (; i <= last; ++i) add(readBuffer_.get() + (runs[i].from - start), static_cast<size_t>(runs[i].length));
        }
        flush();
    }

private:
    void add(const std::uint8_t* bytes, size_t n) {
        if (kBufferSize - pending_ < n) flush();
        std::memcpy(writeBuffer_.get() + pending_, bytes, n);
        pending_ += n;
    }

    // A run longer than the buffers goes through the write buffer in
    // pieces, read straight into it.
    void copyLong(Run run) {
        flush();
        while (run.length > 0) {
            const auto n = static_cast<size_t>(std::min<std::uint64_t>(run.length, kBufferSize));
            readFully(run.from, std::span(writeBuffer_.get(), n));
            pending_ = n;
            flush();
            run.from += n;
            run.length -= n;
        }
    }

    void flush() {
        if (pending_ == 0) return;
        writeFully(out_, written_, std::span<const std::uint8_t>(writeBuffer_.get(), pending_));
        written_ += pending_;
        pending_ = 0;
    }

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
    // Not zeroed: every byte used is read or copied in first.
    std::unique_ptr<std::uint8_t[]> readBuffer_;
    std::unique_ptr<std::uint8_t[]> writeBuffer_;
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
    std::vector<Run> runs;
    std::int64_t sum = 0;
    std::int64_t end = 0;  // of the last frame taken
    for (size_t i : order) {
        const Frame& frame = *frames[i];
        if (frame.offset < end || frame.length <= 0) {
            throw StorageError("Could not compact box: the frames overlap.");
        }
        if (!runs.empty() && frame.offset == end) {
            runs.back().length += static_cast<std::uint64_t>(frame.length);
        } else {
            runs.push_back({static_cast<std::uint64_t>(frame.offset), static_cast<std::uint64_t>(frame.length)});
        }
        end = frame.offset + frame.length;
        newOffsets[i] = sum;
        sum += frame.length;
    }
    CompactionCopier(box, out).copy(runs);
    return newOffsets;
}

}  // namespace pellik
