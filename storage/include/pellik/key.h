#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace pellik {

// The key of a box record: an integer or a string (UTF-8). A Key may hold
// any 64-bit integer and any string in memory; only integers in
// 0..4,294,967,295 and strings of at most 255 valid UTF-8 bytes can be
// written to a box file (writeFrameKey refuses the others). Ordering keys
// is the key index's business, not this type's.
class Key {
public:
    Key(std::int64_t value) : v_(value) {}  // NOLINT: keys are written as literals
    Key(int value) : v_(static_cast<std::int64_t>(value)) {}
    Key(std::uint32_t value) : v_(static_cast<std::int64_t>(value)) {}
    Key(std::string value) : v_(std::move(value)) {}
    Key(const char* value) : v_(std::string(value)) {}

    bool isInt() const noexcept { return v_.index() == 0; }
    bool isString() const noexcept { return v_.index() == 1; }
    // Precondition: isInt() / isString().
    std::int64_t asInt() const { return std::get<0>(v_); }
    const std::string& asString() const { return std::get<1>(v_); }

    std::size_t hash() const noexcept;
    // The key as it prints in frame text forms: the number, or the string as is.
    std::string toString() const;

    friend bool operator==(const Key&, const Key&) = default;

private:
    std::variant<std::int64_t, std::string> v_;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept { return key.hash(); }
};

}  // namespace pellik
