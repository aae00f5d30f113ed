#include "compaction.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace pellik {

namespace {

constexpr size_t kBufferSize = 64000;

// Reads the old box file front to back.
class CompactionReader {
public:
    explicit CompactionReader(File& file) : file_(file), buffer_(kBufferSize) {}

    // File position of the next unread byte.
    std::uint64_t position() const { return fileOffset_ - (bufferLength_ - bufferOffset_); }
    size_t unread() const { return bufferLength_ - bufferOffset_; }
    const std::uint8_t* next() const { return buffer_.data() + bufferOffset_; }
    void consume(size_t n) { bufferOffset_ += n; }

    void skipTo(std::uint64_t target) {
        const std::uint64_t skip = target - position();
        if (skip <= unread()) {
            bufferOffset_ += static_cast<size_t>(skip);
        } else {
            // Past the buffered bytes: no need to read what is skipped.
            fileOffset_ = target;
            bufferLength_ = bufferOffset_ = 0;
        }
    }

    // Makes at least `n` unread bytes available unless the file ends first;
    // returns how many are available.
    size_t loadBytes(size_t n) {
        if (unread() >= n) return unread();
        if (buffer_.size() < n) {
            std::vector<std::uint8_t> bigger(n);
            std::memcpy(bigger.data(), next(), unread());
            buffer_.swap(bigger);
        } else {
            std::memmove(buffer_.data(), next(), unread());
        }
        bufferLength_ = unread();
        bufferOffset_ = 0;
        while (bufferLength_ < n) {
            const size_t got = file_.readSome(fileOffset_, std::span(buffer_).subspan(bufferLength_));
            if (got == 0) break;
            bufferLength_ += got;
            fileOffset_ += got;
        }
        return unread();
    }

private:
    File& file_;
    std::vector<std::uint8_t> buffer_;
    size_t bufferLength_ = 0;
    size_t bufferOffset_ = 0;
    std::uint64_t fileOffset_ = 0;
};

// Collects frame bytes and writes them to the new file in large pieces.
class CompactionWriter {
public:
    explicit CompactionWriter(File& out) : out_(out) { pending_.reserve(kBufferSize + 4096); }

    void add(const std::uint8_t* bytes, size_t n) {
        pending_.insert(pending_.end(), bytes, bytes + n);
        if (pending_.size() >= kBufferSize) flush();
    }
    void flush() {
        if (pending_.empty()) return;
        writeFully(out_, written_, pending_);
        written_ += pending_.size();
        pending_.clear();
    }

private:
    File& out_;
    std::vector<std::uint8_t> pending_;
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
    CompactionReader reader(box);
    CompactionWriter writer(out);
    std::int64_t sum = 0;
    for (size_t i : order) {
        const Frame& frame = *frames[i];
        const auto start = static_cast<std::uint64_t>(frame.offset);
        if (start < reader.position() || frame.length <= 0) {
            throw StorageError("Could not compact box: the frames overlap.");
        }
        if (start != reader.position()) reader.skipTo(start);
        const auto length = static_cast<size_t>(frame.length);
        if (reader.unread() < length && reader.loadBytes(length) < length) {
            throw StorageError("Could not compact box: Unexpected EOF.");
        }
        writer.add(reader.next(), length);
        reader.consume(length);
        newOffsets[i] = sum;
        sum += frame.length;
    }
    writer.flush();
    return newOffsets;
}

}  // namespace pellik
