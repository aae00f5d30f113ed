/*
 * Tests the strict validator against a table of accepted and rejected byte sequences, and checks
 * that names of one byte per character survive a round trip through UTF-8.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace pellik {
namespace {

TEST(Utf8, StrictValidation) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    // Several cases sit just beside a limit: ED 9F BF is U+D7FF, the last before the surrogates,
    // and ED A0 80 is U+D800, the first of them. The explicit length keeps the embedded NUL in its
    // string, and the split literal stops the hex escape from taking in the letter a.
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII with NUL", std::string("a\0b", 3), true},
        {"two-byte", "\xc3\xa9", true},
        {"three-byte", "\xe2\x82\xac", true},
        {"four-byte, highest code point", "\xf4\x8f\xbf\xbf", true},
        {"last before surrogates", "\xed\x9f\xbf", true},
        {"first after surrogates", "\xee\x80\x80", true},
        {"lone continuation", "\x80", false},
        {"overlong NUL", "\xc0\x80", false},
        {"overlong slash", "\xe0\x80\xaf", false},
        {"overlong four-byte", "\xf0\x8f\xbf\xbf", false},
        {"high surrogate", "\xed\xa0\x80", false},
        {"low surrogate", "\xed\xbf\xbf", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false},
        {"truncated at the end", "ab\xe2\x82", false},
        {"continuation missing mid-text",
         "\xc3"
         "a",
         false},
        {"0xFF", "\xff", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.name;
    }
}

TEST(Utf8, OneBytePerCharacterNames) {
    const std::uint8_t bytes[] = {'c', 'a', 'f', 0xe9, 0xff};
    const std::string utf8 = latin1ToUtf8(bytes);
    // E9 and FF widen to C3 A9 and C3 BF, while the ASCII letters stay single bytes.
    EXPECT_EQ(utf8, "caf\xc3\xa9\xc3\xbf");
    std::string back;
    ASSERT_TRUE(utf8ToLatin1(utf8, back));
    EXPECT_EQ(back, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    EXPECT_FALSE(utf8ToLatin1("\xe2\x82\xac", back));  // U+20AC needs more than a byte
    // A lead byte without its continuation is malformed, so it fails before the range matters.
    EXPECT_FALSE(utf8ToLatin1("\xc3", back));
}

}  // namespace
}  // namespace pellik
