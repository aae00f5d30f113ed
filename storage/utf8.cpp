/*
 * Checks UTF-8 strictly and converts between it and text of one byte per character. Validation and
 * the narrowing conversion share one decoder, which reports malformed input as length zero;
 * callers must test for that before they advance, or their loops would not end.
 */
#include "utf8.h"

namespace pellik {

namespace {

// Decodes one code point starting at text[i]; returns its byte length or 0
// when the sequence is malformed.
std::size_t decodeOne(std::string_view text, std::size_t i, char32_t& cp) noexcept {
    // Goes through unsigned char because plain char may be signed, and bytes from 0x80 up would
    // then compare as negative.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = at(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    // Smallest code point that needs this length; a lower result is an overlong form, such as C0
    // 80 for zero.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // The subtraction cannot wrap, because both callers keep i below text.size().
    if (text.size() - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char b = at(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

bool isValidUtf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        // ASCII runs dominate real text; skip them without decoding.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t len = decodeOne(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string latin1ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            // Two bytes are enough up to 0xFF: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

bool utf8ToLatin1(std::string_view text, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp;
        const std::size_t len = decodeOne(text, i, cp);
        // The length is tested first, since a failed decode may leave cp unset or half built.
        if (len == 0 || cp > 0xFF) return false;
        out.push_back(static_cast<char>(cp));
        i += len;
    }
    return true;
}

}  // namespace pellik
