/*
 * Checks crc32 against fixed values, against itself with the input split in two, and against zlib
 * over many lengths, two seeds and two starting offsets.
 */
#include "crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "storage/testing/test_support.h"

namespace pellik {
namespace {

using testing::bytesOf;

TEST(Crc32, MatchesTheStandardCheckValues) {
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
    // Reference value of a bit-by-bit implementation of the seeded register.
    EXPECT_EQ(crc32(bytesOf("123456789"), 0x12345678u), 0x01F4807Bu);
    // With no bytes the two XORs with 0xFFFFFFFF cancel, so the seed comes back unchanged.
    EXPECT_EQ(crc32({}, 0x12345678u), 0x12345678u);
}

TEST(Crc32, SeedContinuesAnEarlierRun) {
    const auto whole = bytesOf("123456789");
    // The cuts run from 0 to 9 inclusive, so the first or the second part is empty at the ends.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::span<const std::uint8_t> all(whole);
        EXPECT_EQ(crc32(all.subspan(cut), crc32(all.first(cut))), 0xCBF43926u) << "cut at " << cut;
    }
}

TEST(Crc32, ShortAndLongRunsAgreeWithZlibForAnySeed) {
    std::vector<std::uint8_t> data(20000);
    // A fixed start value gives the same bytes on each run, so a failure can be repeated.
    std::uint32_t x = 12345;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    std::vector<std::size_t> lengths = {1u,   7u,   8u,   9u,   63u,  64u,   65u,   79u,   80u,  100u,
                                        127u, 128u, 129u, 143u, 144u, 255u,  256u,  257u,  271u, 319u,
                                        320u, 511u, 512u, 513u, 767u, 4096u, 4099u, 20000u};
    // Every tail of a fold: each length up to two wide steps and a bit.
    for (std::size_t length = 1; length <= 600; ++length) lengths.push_back(length);
    for (std::size_t length : lengths) {
        for (std::uint32_t seed : {0u, 0xDEADBEEFu}) {
            for (std::size_t start : {0u, 3u}) {
                // Only length 20000 from start 3 would run past the end of the data.
                if (start + length > data.size()) continue;
                const std::span<const std::uint8_t> run(data.data() + start, length);
                EXPECT_EQ(crc32(run, seed), static_cast<std::uint32_t>(::crc32_z(seed, run.data(), run.size())))
                    << length << " " << seed << " " << start;
            }
        }
    }
}

}  // namespace
}  // namespace pellik
