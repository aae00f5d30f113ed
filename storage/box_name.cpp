#include "box_name.h"

#include "pellik/storage_error.h"

namespace pellik {

namespace {

// The name as it may appear in a message: printable ASCII kept, every other
// byte as \xNN, so that a NUL or a control character cannot cut or garble it.
std::string printable(std::string_view name) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : name.substr(0, 80)) {
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    if (name.size() > 80) out += "...";
    return out;
}

bool allowed(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'; }

}  // namespace

std::string asciiLowerCase(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string normalizeBoxName(std::string_view name) {
    const std::string lower = asciiLowerCase(name);
    bool ok = !lower.empty() && lower.size() <= kMaxBoxNameLength && lower.front() != '.' &&
              lower.find("..") == std::string::npos;
    for (char c : lower) ok = ok && allowed(c);
    if (!ok) {
        throw StorageError("The box name \"" + printable(name) +
                           "\" is not allowed. Box names may hold only letters, digits, \"_\", \"-\" "
                           "and \".\" (not first, never two in a row), at most " +
                           std::to_string(kMaxBoxNameLength) + " characters.");
    }
    return lower;
}

}  // namespace pellik
