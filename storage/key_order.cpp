#include "key_order.h"

#include <algorithm>

namespace pellik {

namespace {

// UTF-8 byte order equals code point order. UTF-16 code unit order differs
// from it in one place only: a supplementary character (a surrogate pair,
// units 0xD800..0xDFFF) sorts before the BMP characters U+E000..U+FFFF. Their
// UTF-8 lead bytes are 0xF0..0xF4 and 0xEE..0xEF.
bool isSupplementaryLead(unsigned char b) { return b >= 0xF0; }
bool isHighBmpLead(unsigned char b) { return b == 0xEE || b == 0xEF; }

}  // namespace

int compareUtf16CodeUnits(std::string_view a, std::string_view b) noexcept {
    const size_t common = std::min(a.size(), b.size());
    const size_t i = static_cast<size_t>(std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin());
    if (i == common) {
        if (a.size() == b.size()) return 0;
        return a.size() < b.size() ? -1 : 1;
    }
    // Equal prefixes of well-formed UTF-8 end on the same character boundary,
    // so position i is a lead byte in both strings or a continuation byte in
    // both; in the latter case both characters share their length and the byte
    // order is the code unit order.
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (isSupplementaryLead(x) && isHighBmpLead(y)) return -1;
    if (isHighBmpLead(x) && isSupplementaryLead(y)) return 1;
    return x < y ? -1 : 1;
}

int compareBoxKeys(const Key& a, const Key& b) noexcept {
    if (a.isInt()) {
        if (!b.isInt()) return -1;
        const std::int64_t x = a.asInt(), y = b.asInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (b.isInt()) return 1;
    return compareUtf16CodeUnits(a.asString(), b.asString());
}

}  // namespace pellik
