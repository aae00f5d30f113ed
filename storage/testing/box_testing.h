#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "frame.h"
#include "key_order.h"
#include "pellik/box.h"
#include "storage/testing/test_folder.h"
#include "storage/testing/test_support.h"

namespace pellik::testing {

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::int64_t fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// Collects the frames of a scan, for tests that need a file's frame layout.
struct FrameCollector final : FrameSink {
    std::vector<Frame> frames;
    void add(Frame frame) override { frames.push_back(std::move(frame)); }
};

struct KeyLess {
    bool operator()(const Key& a, const Key& b) const { return compareBoxKeys(a, b) < 0; }
};
// What a box holds: key -> value, in key order.
using Contents = std::map<Key, Value, KeyLess>;

// Every record the open box holds, in key order.
inline Contents contentsOf(const Box& box) {
    Contents c;
    for (const Key& k : box.keys()) c.emplace(k, box.get(k));
    return c;
}

// A readable form of contents, for failure messages and comparisons.
inline std::string describe(const Contents& contents) {
    std::string out;
    for (const auto& [k, v] : contents)
        out += (k.isInt() ? "" : "'") + k.toString() + (k.isInt() ? "" : "'") + "=" + v.toString() + " ";
    return out;
}

}  // namespace pellik::testing
