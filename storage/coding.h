#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pellik {

// The box file format's integers are little-endian on every machine. These
// two are the only place that knows how to turn them into host integers and
// back; `at` must hold sizeof(T) bytes.
template <class T>
T loadLittleEndian(const std::uint8_t* at) {
    T value;
    if constexpr (std::endian::native == std::endian::big) {
        value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(at[i]) << (8 * i);
    } else {
        std::memcpy(&value, at, sizeof(T));
    }
    return value;
}

template <class T>
void storeLittleEndian(std::uint8_t* at, T value) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            at[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    } else {
        std::memcpy(at, &value, sizeof(T));
    }
}

}  // namespace pellik
