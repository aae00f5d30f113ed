// The value codec: ByteWriter::writeValue and ByteReader::read, one type
// byte and the bytes of its kind.
#include "value_codec.h"

#include <algorithm>
#include <bit>
#include <string>

#include "coding.h"
#include "frame.h"
#include "pellik/adapter_registry.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"
#include "utf8.h"

namespace pellik {

namespace {

// Restores a depth counter however the nested call ends.
class DepthGuard {
public:
    // The check comes before the increment, so a throwing constructor leaves the counter as it
    // was, which matters because the destructor of a half-built object never runs. Depths 0 to 255
    // pass and become 1 to 256; a 257th level is refused.
    explicit DepthGuard(int& depth) : depth_(depth) {
        if (depth_ >= kMaxNestingDepth) {
            throw StorageError("Values nested deeper than " + std::to_string(kMaxNestingDepth) +
                               " levels are not supported.");
        }
        ++depth_;
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

// Collections of tagged values are reserved for at most this many items up
// front. Their counts are checked against the bytes left, but a list nested
// in a list is backed by the same bytes as its parent, so reserving every
// claimed count in full would let a few hundred nested claims reserve
// hundreds of times the input's size. Beyond this, growth follows the items
// actually read.
constexpr std::size_t kMaxUpfrontItems = 1024;

std::string unknownTypeIdMessage(int typeId) {
    return "Cannot read, unknown typeId: " + std::to_string(typeId) +
           ". Did you forget to register an adapter?\n"
           "Every type that a box holds needs its adapter registered before the box is "
           "opened; see the engine's documentation on generated type adapters.\n"
           "If this type id never existed in your program, the box file is corrupted and "
           "cannot be repaired automatically.\n"
           "If several isolates use the engine, route every call through its isolate-safe "
           "variant (IsolatedPellik), for example in multi-window interfaces, background "
           "work schedulers, background fetching or push-notification processing.";
}

}  // namespace

// Ids up to the one-byte limit are their own type byte; a larger id gets the marker byte and then
// 16 bits, low byte first. Id 300 (0x012c) becomes 15 2c 01. The casts narrow without a check, so
// the id must lie in 0..65535.
void ByteWriter::writeTypeId(int internalId) {
    if (internalId <= AdapterRegistry::kMaxOneByteTypeId) {
        writeByte(static_cast<std::uint8_t>(internalId));
    } else {
        writeByte(kExtendedType);
        writeWord(static_cast<std::uint16_t>(internalId));
    }
}

// If anything throws, the outermost call moves the write position back to where it began, so a
// refused value leaves no partial bytes while bytes written earlier stay. Calls made for items
// inside a value see a non-zero depth and just rethrow, leaving the rewind to the outermost one.
void ByteWriter::writeValue(const Value& value) {
    const std::size_t start = position_;
    const bool outermost = depth_ == 0;
    try {
        writeTagged(value);
    } catch (...) {
        if (outermost) position_ = start;
        throw;
    }
}

void ByteWriter::writeTagged(const Value& value) {
    // Every value, scalars included, takes one level while it is being written. Siblings share a
    // level, because the guard of one item is gone before the next starts; a list holding an
    // integer uses two.
    DepthGuard guard(depth_);
    switch (value.kind()) {
        case ValueKind::Null: writeByte(kNullType); return;
        case ValueKind::Int:
            writeByte(kIntType);
            writeInt(value.asInt());
            return;
        case ValueKind::Double:
            writeByte(kDoubleType);
            writeDouble(value.asDouble());
            return;
        case ValueKind::Bool:
            writeByte(kBoolType);
            writeBool(value.asBool());
            return;
        case ValueKind::String:
            writeByte(kStringType);
            writeString(value.asString());
            return;
        case ValueKind::Bytes:
            writeByte(kByteListType);
            writeByteList(value.asBytes());
            return;
        case ValueKind::IntList:
        case ValueKind::IntSet: {
            const auto& items = value.asInts();
            writeByte(value.kind() == ValueKind::IntSet ? kIntSetType : kIntListType);
            writeCount(items.size());
            // Integers inside lists are converted without the precision warning.
            std::uint8_t* at = take(8 * items.size());
            for (auto i : items) {
                // The cast rounds to the nearest float when an integer has no exact one, which can
                // happen beyond 2^53 in either direction.
                storeLittleEndian(at, std::bit_cast<std::uint64_t>(static_cast<double>(i)));
                at += 8;
            }
            return;
        }
        case ValueKind::DoubleList:
        case ValueKind::DoubleSet: {
            const auto& items = value.asDoubles();
            writeByte(value.kind() == ValueKind::DoubleSet ? kDoubleSetType : kDoubleListType);
            writeCount(items.size());
            std::uint8_t* at = take(8 * items.size());
            for (auto d : items) {
                storeLittleEndian(at, std::bit_cast<std::uint64_t>(d));
                at += 8;
            }
            return;
        }
        case ValueKind::BoolList: {
            const auto& items = value.asBools();
            writeByte(kBoolListType);
            writeCount(items.size());
            std::uint8_t* at = take(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) at[i] = items[i] ? 1 : 0;
            return;
        }
        case ValueKind::StringList:
        case ValueKind::StringSet: {
            const auto& items = value.asStrings();
            writeByte(value.kind() == ValueKind::StringSet ? kStringSetType : kStringListType);
            writeCount(items.size());
            for (const auto& s : items) writeString(s);
            return;
        }
        case ValueKind::List:
        case ValueKind::Set: {
            const auto& items = value.asValues();
            writeByte(value.kind() == ValueKind::Set ? kSetType : kListType);
            writeCount(items.size());
            for (const auto& item : items) writeValue(item);
            return;
        }
        case ValueKind::Map: {
            const auto& map = value.asMap();
            writeByte(kMapType);
            writeCount(map.size());
            for (const auto& [k, v] : map) {
                // Keys are complete tagged values, so a list can be a key and counts towards the
                // nesting limit. The reader expects key then value, with no separator.
                writeValue(k);
                writeValue(v);
            }
            return;
        }
        case ValueKind::ObjectRefList: {
            const auto& refs = value.asObjectRefList();
            std::string name;
            // The name is checked before the type byte is written. Its length is measured after
            // conversion, one byte a character: "café" is 5 bytes in UTF-8 but 4 here. The limit
            // of 255 is what lets the length fit the single byte written below.
            if (!utf8ToLatin1(refs.boxName, name) || name.size() > 255) {
                throw StorageError("Box name \"" + refs.boxName +
                                   "\" cannot be stored in a reference list: it must be at most "
                                   "255 characters, each in the range U+0000..U+00FF.");
            }
            writeByte(kObjectRefListType);
            writeCount(refs.keys.size());
            writeByte(static_cast<std::uint8_t>(name.size()));
            // false leaves out the u32 count that writeByteList writes otherwise, as the length
            // byte above already gives the size.
            writeByteList({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()}, false);
            for (const auto& key : refs.keys) writeFrameKey(*this, key);
            return;
        }
        case ValueKind::Object: {
            const Object& object = value.asObject();
            const RegisteredAdapter* found = registry_ != nullptr ? registry_->findAdapterForValue(object) : nullptr;
            if (found == nullptr) {
                throw StorageError("Cannot write, unknown type: " + object.typeName() +
                                   ". Did you forget to register an adapter?");
            }
            writeTypeId(found->typeId);
            if (encoding_ == Encoding::Inspector && !AdapterRegistry::isReservedTypeId(found->typeId)) {
                writeByte(found->adapter->isEngineRecord() ? 1 : 0);
                // The count is known only once the adapter has run, so its place is kept as an
                // offset, which stays valid if the buffer is moved, and zero is written there for
                // now.
                const std::size_t countAt = position_;
                writeUint32(0);
                found->adapter->writeObject(*this, object);
                // The 4 bytes of the count itself are subtracted. An adapter that writes the
                // string "n" produces a u32 and one byte, so its count is 5.
                const std::size_t written = position_ - countAt - 4;
                if (written > 0xFFFFFFFFu) {
                    throw StorageError("Value is too large for the box file format.");
                }
                setUint32At(countAt, static_cast<std::uint32_t>(written));
            } else {
                found->adapter->writeObject(*this, object);
            }
            return;
        }
    }
}

// Consumes one value, recursing for items, and leaves the reader at the byte after it. The guard
// uses the reader's own counter, so adapters that call read() on this reader add to the same
// depth.
Value ByteReader::read() {
    DepthGuard guard(depth_);
    int typeId = readByte();
    // The widened id goes through the same switch, so an extended 4 is read as a string. The test
    // runs once: an extended 21 is not expanded again but looked up as an adapter id.
    if (typeId == kExtendedType) typeId = readWord();
    switch (typeId) {
        case kNullType: return Value();
        case kIntType: return Value(readInt());
        case kDoubleType: return Value(readDouble());
        case kBoolType: return Value(readBool());
        case kStringType: {
            // Checked where it lies and copied once, into the value's block.
            const auto view = viewBytes(readUint32());
            const std::string_view text(reinterpret_cast<const char*>(view.data()), view.size());
            if (!isValidUtf8(text)) throw StorageError("Malformed UTF-8 in stored text.");
            return arena_ != nullptr ? arena_->text(text) : Value(text);
        }
        case kByteListType: {
            const auto bytes = viewBytes(readUint32());
            return arena_ != nullptr ? arena_->bytes(bytes) : Value::bytes(bytes);
        }
        case kIntListType:
        case kIntSetType: {
            // The argument is the fewest bytes one item can take. A count that the bytes left
            // cannot back is refused here, before reserve can act on it: 2 items with 9 bytes left
            // fail, as they need 16.
            const std::size_t n = readCount(8);
            std::vector<std::int64_t> items;
            items.reserve(n);
            for (std::size_t i = 0; i < n; ++i) items.push_back(readInt());
            return typeId == kIntSetType ? Value::intSet(std::move(items)) : Value::intList(std::move(items));
        }
        case kDoubleListType:
        case kDoubleSetType: {
            const std::size_t n = readCount(8);
            std::vector<double> items;
            items.reserve(n);
            for (std::size_t i = 0; i < n; ++i) items.push_back(readDouble());
            return typeId == kDoubleSetType ? Value::doubleSet(std::move(items)) : Value::doubleList(std::move(items));
        }
        case kBoolListType: {
            const std::size_t n = readCount(1);
            std::vector<bool> items(n);
            const auto view = viewBytes(n);
            for (std::size_t i = 0; i < n; ++i) items[i] = view[i] != 0;
            return Value::boolList(std::move(items));
        }
        case kStringListType:
        case kStringSetType: {
            // Four is the size of an empty string, which is just its count.
            const std::size_t n = readCount(4);
            std::vector<std::string> items;
            items.reserve(n);
            for (std::size_t i = 0; i < n; ++i) items.push_back(readString());
            return typeId == kStringSetType ? Value::stringSet(std::move(items)) : Value::stringList(std::move(items));
        }
        case kListType:
        case kSetType: {
            const std::size_t n = readCount(1);
            std::vector<Value> items;
            // A null item is one byte in the input but a whole Value in memory, hence the cap as
            // well as the count check.
            items.reserve(std::min(n, kMaxUpfrontItems));
            for (std::size_t i = 0; i < n; ++i) items.push_back(read());
            return typeId == kSetType ? Value::set(std::move(items)) : Value::list(std::move(items));
        }
        case kMapType: {
            // Two is the shortest pair, a null key with a null value.
            const std::size_t n = readCount(2);
            Map map;
            map.reserve(std::min(n, kMaxUpfrontItems));
            for (std::size_t i = 0; i < n; ++i) {
                // Two statements, because the order in which a call's arguments are evaluated is
                // unspecified and map.set(read(), read()) could take the value first.
                Value key = read();
                Value value = read();
                map.set(std::move(key), std::move(value));
            }
            return Value(std::move(map));
        }
        case kObjectRefListType: {
            // Read as a bare number because the box name lies between the count and the keys. The
            // count is checked against the bytes left once the name has been consumed.
            const std::size_t n = readUint32();
            const std::uint8_t nameLength = readByte();
            ObjectRefList refs;
            refs.boxName = latin1ToUtf8(viewBytes(nameLength));
            // The shortest key (an empty string key) takes two bytes.
            if (n > availableBytes() / 2) throw StorageError("Not enough bytes available.");
            refs.keys.reserve(n);
            for (std::size_t i = 0; i < n; ++i) refs.keys.push_back(readKey());
            return Value(std::move(refs));
        }
        default: {
            // Any id without a case above lands here, built-in records such as date-times
            // included. The adapter gets this reader and must consume just what its write
            // produced, as nothing here marks where its bytes end.
            const RegisteredAdapter* found = registry_ != nullptr ? registry_->findAdapterForTypeId(typeId) : nullptr;
            if (found == nullptr) throw StorageError(unknownTypeIdMessage(typeId));
            return found->adapter->readValue(*this);
        }
    }
}

Bytes encodeValue(const Value& value, const AdapterRegistry* registry) {
    ByteWriter writer(registry);
    writer.writeValue(value);
    const auto bytes = writer.bytes();
    return Bytes(bytes.begin(), bytes.end());
}

// The flag and count are extra bytes that ByteReader::read does not skip, so output holding such a
// record is not input for decodeValue.
Bytes encodeValueForInspector(const Value& value, const AdapterRegistry* registry) {
    ByteWriter writer(registry, ByteWriter::kInitialSize, ByteWriter::Encoding::Inspector);
    writer.writeValue(value);
    const auto bytes = writer.bytes();
    return Bytes(bytes.begin(), bytes.end());
}

Value decodeValue(std::span<const std::uint8_t> bytes, const AdapterRegistry* registry) {
    ByteReader reader(bytes, registry);
    return reader.read();
}

}  // namespace pellik
