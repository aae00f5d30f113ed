#pragma once

#include <cstdint>
#include <string_view>

#include "pellik/key.h"

namespace pellik {

// Orders two well-formed UTF-8 strings the way their UTF-16 forms order by
// code units: lexicographically, a prefix before its extensions. This is the
// order string keys keep in every box, so that a file written here iterates
// exactly like one written by a UTF-16 based implementation. Returns -1, 0 or 1.
int compareUtf16CodeUnits(std::string_view a, std::string_view b) noexcept;

// The order of keys in a box: every integer key before every string key;
// integers numerically, strings by UTF-16 code units. Returns -1, 0 or 1.
int compareBoxKeys(const Key& a, const Key& b) noexcept;

struct BoxKeyCompare {
    int operator()(const Key& a, const Key& b) const noexcept {
        // Two integers, the common case, without a call.
        if (a.isInt() && b.isInt()) {
            const std::int64_t x = a.asInt(), y = b.asInt();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return compareBoxKeys(a, b);
    }
};

}  // namespace pellik
