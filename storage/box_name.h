#pragma once

#include <string>
#include <string_view>

namespace pellik {

// The longest box name: its files ("<name>.pellik.corrupt.<n>") must still
// fit the 255 bytes a file name may have.
inline constexpr size_t kMaxBoxNameLength = 200;

// `name` with the ASCII letters A to Z lower-cased and every other byte as
// it is: how box names are compared, whatever else they hold.
std::string asciiLowerCase(std::string_view name);

// The name under which a box is known and its files are named: the given
// name lower-cased. Box names become file names, so only names that stay
// inside the box folder are accepted: ASCII letters, digits, '_', '-' and
// '.', not starting with '.' nor holding "..", 1 to kMaxBoxNameLength characters. Anything
// else ("/", "..", a NUL, a space, non-ASCII) raises StorageError.
std::string normalizeBoxName(std::string_view name);

}  // namespace pellik
