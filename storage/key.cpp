/*
 * Implements a key that holds an integer or a shared, reference-counted string block: creating and
 * freeing the block, hashing, and conversion to text.
 */
#include "pellik/key.h"

#include <functional>

namespace pellik {

Key::Key(std::string value) : isString_(true) { string_ = new StringBlock{{}, std::move(value)}; }

void Key::release() noexcept {
    // For string keys only; the block is deleted when the count reports its last holder gone.
    if (string_->refs.release()) delete string_;
}

std::size_t Key::hash() const noexcept {
    if (isInt()) return std::hash<std::int64_t>{}(asInt());
    return std::hash<std::string>{}(asString()) ^ 0x9e3779b97f4a7c15ULL;
}

std::string Key::toString() const { return isInt() ? std::to_string(asInt()) : asString(); }

}  // namespace pellik
