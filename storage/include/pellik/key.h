#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "pellik/ref_count.h"

namespace pellik {

// The key of a box record: an integer or a string (UTF-8). A Key may hold
// any 64-bit integer and any string in memory; only integers in
// 0..4,294,967,295 and strings of at most 255 valid UTF-8 bytes can be
// written to a box file (writeFrameKey refuses the others). Ordering keys
// is the key index's business, not this type's.
//
// Sixteen bytes: an integer in place, a string in a block its copies share.
class Key {
public:
    Key(std::int64_t value) noexcept : int_(value) {}  // NOLINT: keys are written as literals
    Key(int value) noexcept : int_(static_cast<std::int64_t>(value)) {}
    Key(std::uint32_t value) noexcept : int_(static_cast<std::int64_t>(value)) {}
    Key(std::string value);
    Key(const char* value) : Key(std::string(value)) {}

    Key(const Key& other) noexcept : isString_(other.isString_), int_(other.int_) {
        if (isString_) string_->refs.retain();
    }
    Key(Key&& other) noexcept : isString_(other.isString_), int_(other.int_) {
        other.isString_ = false;
        other.int_ = 0;
    }
    Key& operator=(const Key& other) noexcept {
        Key copy(other);
        swap(copy);
        return *this;
    }
    Key& operator=(Key&& other) noexcept {
        Key moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Key() {
        if (isString_) release();
    }
    void swap(Key& other) noexcept {
        std::swap(isString_, other.isString_);
        std::swap(int_, other.int_);
    }

    bool isInt() const noexcept { return !isString_; }
    bool isString() const noexcept { return isString_; }
    // Raise std::bad_variant_access for a key of the other kind.
    std::int64_t asInt() const {
        if (isString_) throw std::bad_variant_access();
        return int_;
    }
    const std::string& asString() const {
        if (!isString_) throw std::bad_variant_access();
        return string_->text;
    }

    std::size_t hash() const noexcept;
    // The key as it prints in frame text forms: the number, or the string as is.
    std::string toString() const;

    friend bool operator==(const Key& a, const Key& b) noexcept {
        if (a.isString_ != b.isString_) return false;
        return a.isString_ ? a.string_ == b.string_ || a.string_->text == b.string_->text : a.int_ == b.int_;
    }

private:
    struct StringBlock {
        detail::RefCount refs;
        const std::string text;
    };
    void release() noexcept;

    bool isString_ = false;
    union {
        std::int64_t int_;
        const StringBlock* string_;
    };
};

static_assert(sizeof(Key) == 16);

struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept { return key.hash(); }
};

}  // namespace pellik
