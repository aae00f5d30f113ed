#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pellik/value.h"

namespace pellik {

class AdapterRegistry;

// Type bytes of the box file format: every stored value starts with one.
// ByteWriter::writeValue and ByteReader::read implement the encoding; the
// kind of a collection is its declared kind (ValueKind), never a guess from
// its contents.
enum TypeByte : std::uint8_t {
    kNullType = 0,
    kIntType = 1,  // 64-bit float holding an integer
    kDoubleType = 2,
    kBoolType = 3,
    kStringType = 4,    // u32 byte count, UTF-8
    kByteListType = 5,  // u32 n, n bytes
    kIntListType = 6,   // u32 n, n 64-bit floats
    kDoubleListType = 7,
    kBoolListType = 8,        // u32 n, n bytes
    kStringListType = 9,      // u32 n, n times u32 count and UTF-8
    kListType = 10,           // u32 n, n tagged values
    kMapType = 11,            // u32 n, n tagged key/value pairs
    kObjectRefListType = 12,  // u32 n, byte m, m bytes of box name, n frame keys
    kIntSetType = 13,
    kDoubleSetType = 14,
    kStringSetType = 15,
    kSetType = 19,       // as a list
    kExtendedType = 21,  // u16 internal type id follows
};

// Lists and maps nested deeper than this are refused, on writing and on
// reading, so that no stored value can exhaust the stack.
inline constexpr int kMaxNestingDepth = 256;

// Integers above this lose precision as 64-bit floats.
inline constexpr std::int64_t kMaxSafeInteger = 9007199254740991;  // 2^53 - 1

inline constexpr std::string_view kIntegerPrecisionWarning =
    "WARNING: Writing integer values greater than 2^53 will result in precision loss. "
    "This is due to Pellik storing all numbers as 64 bit floats. Consider using a BigInt.";

// Encodes one value in the box file form (type byte first).
Bytes encodeValue(const Value& value, const AdapterRegistry* registry);

// Encodes one value for debugging tools: like encodeValue, except that a
// value of a registered adapter whose internal id is not reserved is
// followed by a flag byte and the u32 count of the adapter's bytes, so a
// tool can skip values it has no adapter for. The flag is 1 for the
// engine's own record types (colour, time of day) and 0 for the
// application's.
Bytes encodeValueForInspector(const Value& value, const AdapterRegistry* registry);

// Decodes one value from the start of `bytes`; bytes after it are ignored.
Value decodeValue(std::span<const std::uint8_t> bytes, const AdapterRegistry* registry);

}  // namespace pellik
