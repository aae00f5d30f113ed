#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pellik {

// Strict UTF-8 as the box file format requires: no overlong forms, no
// surrogate code points (U+D800..U+DFFF), nothing above U+10FFFF, no
// truncated sequences. A string that passes can be decoded by any other
// reader of the format; one that fails must never reach a file.
bool isValidUtf8(std::string_view text) noexcept;

// Converts bytes read as one character per byte (code points 0..255) to
// UTF-8. Used for names stored in that narrow form.
std::string latin1ToUtf8(std::span<const std::uint8_t> bytes);

// The inverse: every code point of `text` must be at most 255, and `text`
// must be valid UTF-8. Returns false (leaving `out` unspecified) otherwise.
bool utf8ToLatin1(std::string_view text, std::string& out);

}  // namespace pellik
