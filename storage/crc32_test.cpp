#include "crc32.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace pellik {
namespace {

using testing::bytesOf;

TEST(Crc32, MatchesTheStandardCheckValues) {
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32({}), 0u);
    // Reference value of a bit-by-bit implementation of the seeded register.
    EXPECT_EQ(crc32(bytesOf("123456789"), 0x12345678u), 0x01F4807Bu);
    EXPECT_EQ(crc32({}, 0x12345678u), 0x12345678u);
}

TEST(Crc32, SeedContinuesAnEarlierRun) {
    const auto whole = bytesOf("123456789");
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::span<const std::uint8_t> all(whole);
        EXPECT_EQ(crc32(all.subspan(cut), crc32(all.first(cut))), 0xCBF43926u) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace pellik
