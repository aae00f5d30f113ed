/*
 * Implements a tagged value whose scalars sit inline, while strings, byte lists, collections and
 * objects are held through reference counts. Factories pair a kind with a block type, and the
 * accessors and release() cast back by that kind, so the pairing must stay the same everywhere.
 * Equality and hashing must also agree, because set construction, set comparison and the index of
 * Map depend on both. ValueArena carves small strings and byte lists out of shared chunks that
 * live until the arena and the last carved block let go. Map keeps its entries in a sequence, with
 * a hash index from key to position.
 */
#include "pellik/value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_set>

#include "pellik/storage_error.h"

namespace pellik {

namespace {

// Unlike plain ==, treats NaN as equal to NaN, so that a value holding one equals itself and a set
// keeps a single NaN.
bool sameDouble(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::size_t hashDouble(double d) {
    // NaN has many bit patterns, and sameDouble calls them all equal, so they must share one hash.
    if (std::isnan(d)) return 0x7ff8;
    if (d == 0) d = 0;  // 0.0 and -0.0 are equal, so they must hash alike
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return std::hash<std::uint64_t>{}(bits);
}

// The result depends on order, because the seed is shifted and h is not. That suits lists, where
// [1, 2] and [2, 1] are different values.
std::size_t combine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

struct DoubleHash {
    std::size_t operator()(double d) const { return hashDouble(d); }
};
struct DoubleEq {
    bool operator()(double a, double b) const { return sameDouble(a, b); }
};

// Keeps the first of each group of equal items and the order of those kept: 3, 1, 3, 2 becomes 3,
// 1, 2. Hash and Eq must agree, or equal items could both survive.
template <class T, class Hash = std::hash<T>, class Eq = std::equal_to<T>>
std::vector<T> withoutRepeats(std::vector<T> items) {
    std::unordered_set<T, Hash, Eq> seen;
    seen.reserve(items.size());
    std::vector<T> out;
    out.reserve(items.size());
    for (auto& item : items) {
        // insert copies the item into seen, so moving the original out afterwards leaves the
        // lookup set intact.
        if (seen.insert(item).second) out.push_back(std::move(item));
    }
    return out;
}

// Sets compare as sets: same size and every element of one in the other.
template <class T, class Hash, class Eq>
bool sameElements(const std::vector<T>& a, const std::vector<T>& b) {
    // With equal sizes, one direction of the test is enough, but just because neither side has
    // repeats: 1, 1, 2 would otherwise pass against 1, 2, 3 in one order of arguments. The set
    // factories guarantee this through withoutRepeats.
    if (a.size() != b.size()) return false;
    std::unordered_set<T, Hash, Eq> inA(a.begin(), a.end());
    for (const auto& x : b) {
        if (inA.find(x) == inA.end()) return false;
    }
    return true;
}

std::string doubleText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // which fits well within the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    std::string text(buf, end);
    // Keeps a whole double distinct from an int: 5 becomes 5.0, while 1e+22 already has an
    // exponent and stays as it is.
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

// Reads items by index and hands each to the callback, so it also works with vector<bool>, whose
// elements have no addresses of their own. Empty input gives just the two brackets.
template <class Items, class F>
std::string joined(const Items& items, char open, char close, F&& each) {
    std::string out(1, open);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += each(items[i]);
    }
    out += close;
    return out;
}

// A ValueArena's chunk: aligned to its size, so that a block finds it, and
// counted: one reference for each block carved from it and one for the
// arena while it carves.
struct ChunkHeader {
    detail::RefCount refs;
};
// The first block in a chunk starts at this offset, so a larger header would be overwritten by it.
static_assert(sizeof(ChunkHeader) <= alignof(std::max_align_t));

// Finds the chunk by clearing the low address bits, which needs a chunk size that is a power of
// two and a chunk aligned to it. With chunks of 0x1000 bytes, for example, a block at 0x7A340
// would lead to 0x7A000. Must not be used on a block that has its own allocation.
ChunkHeader* chunkOf(const void* block) {
    return reinterpret_cast<ChunkHeader*>(reinterpret_cast<std::uintptr_t>(block) & ~(ValueArena::kChunkBytes - 1));
}

void releaseChunk(ChunkHeader* chunk) {
    // Memory goes back when the last reference does, whether that belonged to the arena or to a
    // block.
    if (!chunk->refs.release()) return;
    chunk->~ChunkHeader();
    ::operator delete (chunk, std::align_val_t{ValueArena::kChunkBytes});
}

void releaseChunkOf(const void* block) { releaseChunk(chunkOf(block)); }

}  // namespace

// The switch has no default, so a compiler can warn when a new kind lacks a name; a number outside
// the enumeration falls through to the last line.
std::string_view kindName(ValueKind kind) noexcept {
    switch (kind) {
        case ValueKind::Null: return "null";
        case ValueKind::Int: return "int";
        case ValueKind::Double: return "double";
        case ValueKind::Bool: return "bool";
        case ValueKind::String: return "string";
        case ValueKind::Bytes: return "byte list";
        case ValueKind::IntList: return "int list";
        case ValueKind::DoubleList: return "double list";
        case ValueKind::BoolList: return "bool list";
        case ValueKind::StringList: return "string list";
        case ValueKind::List: return "list";
        case ValueKind::Map: return "map";
        case ValueKind::ObjectRefList: return "object reference list";
        case ValueKind::IntSet: return "int set";
        case ValueKind::DoubleSet: return "double set";
        case ValueKind::StringSet: return "string set";
        case ValueKind::Set: return "set";
        case ValueKind::Object: return "object";
    }
    return "unknown";
}

// The type T given here must be the one that release() and the accessors use for this kind, since
// nothing in the block records it.
template <class T>
Value Value::held(ValueKind kind, T value) {
    return Value(kind, new detail::HeldValue<T>(std::move(value)));
}

// Both adopting constructors take over a reference that already exists and do not add one, so the
// caller must not release it as well.
Value::Value(const Object* adopted) noexcept : kind_(ValueKind::Object), object_(adopted) {}
Value::Value(ValueKind kind, const detail::ValueBlock* adopted) noexcept : kind_(kind), block_(adopted) {}

// Drops one reference and destroys the content if it was the last. The count is reached before the
// kind is examined, so this may be called just for a value that holds a block or an object; the
// scalar cases merely complete the switch.
void Value::release() noexcept {
    if (kind_ == ValueKind::Object) {
        if (object_->refs_.release()) delete object_;
        return;
    }
    if (!block_->refs.release()) return;
    switch (kind_) {
        case ValueKind::String:
        case ValueKind::Bytes: {
            auto* block = const_cast<detail::ByteBlock*>(static_cast<const detail::ByteBlock*>(block_));
            // Read before the destructor runs, because the flag is part of the block being
            // destroyed.
            const bool inChunk = block->inChunk;
            block->~ByteBlock();
            // A carved block has no allocation of its own: it gives back its share of the chunk.
            // Other byte blocks came from plain operator new in block() and are freed to match.
            if (inChunk) {
                releaseChunkOf(block);
            } else {
                ::operator delete(block);
            }
            return;
        }
        // A list and its set share one block type and differ in kind alone. The cast must name the
        // exact type that held() created, as deleting through another type is undefined.
        case ValueKind::IntList:
        case ValueKind::IntSet: delete static_cast<const detail::HeldValue<std::vector<std::int64_t>>*>(block_); return;
        case ValueKind::DoubleList:
        case ValueKind::DoubleSet: delete static_cast<const detail::HeldValue<std::vector<double>>*>(block_); return;
        case ValueKind::BoolList: delete static_cast<const detail::HeldValue<std::vector<bool>>*>(block_); return;
        case ValueKind::StringList:
        case ValueKind::StringSet:
            delete static_cast<const detail::HeldValue<std::vector<std::string>>*>(block_);
            return;
        case ValueKind::List:
        case ValueKind::Set: delete static_cast<const detail::HeldValue<std::vector<Value>>*>(block_); return;
        case ValueKind::Map: delete static_cast<const detail::HeldValue<Map>*>(block_); return;
        case ValueKind::ObjectRefList: delete static_cast<const detail::HeldValue<ObjectRefList>*>(block_); return;
        case ValueKind::Null:
        case ValueKind::Int:
        case ValueKind::Double:
        case ValueKind::Bool:
        case ValueKind::Object: return;
    }
}

Value::Value(std::string_view s) : Value(block(ValueKind::String, s.data(), s.size())) {}
Value::Value(Map m) : Value(held(ValueKind::Map, std::move(m))) {}
Value::Value(ObjectRefList refs) : Value(held(ValueKind::ObjectRefList, std::move(refs))) {}

// Copies the caller's bytes, so the source need not outlive the value. Used for both strings and
// byte lists, which differ just in the kind.
Value Value::block(ValueKind kind, const void* data, std::size_t size) {
    // The block and its bytes in one allocation.
    void* memory = ::operator new(sizeof(detail::ByteBlock) + size);
    auto* block = new (memory) detail::ByteBlock();
    block->size = size;
    // An empty view may carry a null pointer, which memcpy does not accept even for zero bytes.
    if (size > 0) std::memcpy(block->data(), data, size);
    return Value(kind, block);
}
Value Value::bytes(std::span<const std::uint8_t> b) { return block(ValueKind::Bytes, b.data(), b.size()); }
Value Value::intList(std::vector<std::int64_t> items) { return held(ValueKind::IntList, std::move(items)); }
Value Value::doubleList(std::vector<double> items) { return held(ValueKind::DoubleList, std::move(items)); }
Value Value::boolList(std::vector<bool> items) { return held(ValueKind::BoolList, std::move(items)); }
Value Value::stringList(std::vector<std::string> items) { return held(ValueKind::StringList, std::move(items)); }
Value Value::list(std::vector<Value> items) { return held(ValueKind::List, std::move(items)); }
// The set factories drop repeats but keep a plain vector, in order of first appearance. Equality
// relies on the absence of repeats; hashing and comparison ignore the order.
Value Value::intSet(std::vector<std::int64_t> items) {
    return held(ValueKind::IntSet, withoutRepeats(std::move(items)));
}
Value Value::doubleSet(std::vector<double> items) {
    return held(ValueKind::DoubleSet, withoutRepeats<double, DoubleHash, DoubleEq>(std::move(items)));
}
Value Value::stringSet(std::vector<std::string> items) {
    return held(ValueKind::StringSet, withoutRepeats(std::move(items)));
}
// Elements are compared with operator== for Value, so int 1 and double 1.0 both stay in the set.
Value Value::set(std::vector<Value> items) {
    return held(ValueKind::Set, withoutRepeats<Value, ValueHash>(std::move(items)));
}

// Throws every time, which is why the accessors can read the payload right after their check.
// Asking a string for an int gives "Expected a stored int but found a string."
void Value::wrongKind(std::string_view expected) const {
    throw StorageError("Expected a stored " + std::string(expected) + " but found a " + std::string(kindName(kind_)) +
                       ".");
}

std::int64_t Value::asInt() const {
    if (kind_ != ValueKind::Int) wrongKind("int");
    return int_;
}
double Value::asDouble() const {
    if (kind_ != ValueKind::Double) wrongKind("double");
    return double_;
}
// Accepts ints as well as doubles. Beyond 2^53 the conversion may round: 9007199254740993 becomes
// 9007199254740992.
double Value::asNumber() const {
    if (kind_ == ValueKind::Int) return static_cast<double>(int_);
    if (kind_ != ValueKind::Double) wrongKind("number");
    return double_;
}
bool Value::asBool() const {
    if (kind_ != ValueKind::Bool) wrongKind("bool");
    return bool_;
}
// The view points into the block and copies nothing, so it is valid just as long as some Value
// still holds that block. The same goes for asBytes and for the references the collection
// accessors return.
std::string_view Value::asString() const {
    if (kind_ != ValueKind::String) wrongKind("string");
    const auto* block = static_cast<const detail::ByteBlock*>(block_);
    return {reinterpret_cast<const char*>(block->data()), block->size};
}
std::span<const std::uint8_t> Value::asBytes() const {
    if (kind_ != ValueKind::Bytes) wrongKind("byte list");
    const auto* block = static_cast<const detail::ByteBlock*>(block_);
    return {block->data(), block->size};
}
// Serves the list and the set kind, since both hold the same vector type; the message names just
// the list.
const std::vector<std::int64_t>& Value::asInts() const {
    if (kind_ != ValueKind::IntList && kind_ != ValueKind::IntSet) wrongKind("int list");
    return heldAs<std::vector<std::int64_t>>();
}
const std::vector<double>& Value::asDoubles() const {
    if (kind_ != ValueKind::DoubleList && kind_ != ValueKind::DoubleSet) wrongKind("double list");
    return heldAs<std::vector<double>>();
}
const std::vector<bool>& Value::asBools() const {
    if (kind_ != ValueKind::BoolList) wrongKind("bool list");
    return heldAs<std::vector<bool>>();
}
const std::vector<std::string>& Value::asStrings() const {
    if (kind_ != ValueKind::StringList && kind_ != ValueKind::StringSet) wrongKind("string list");
    return heldAs<std::vector<std::string>>();
}
const std::vector<Value>& Value::asValues() const {
    if (kind_ != ValueKind::List && kind_ != ValueKind::Set) wrongKind("list");
    return heldAs<std::vector<Value>>();
}
const Map& Value::asMap() const {
    if (kind_ != ValueKind::Map) wrongKind("map");
    return heldAs<Map>();
}
const ObjectRefList& Value::asObjectRefList() const {
    if (kind_ != ValueKind::ObjectRefList) wrongKind("object reference list");
    return heldAs<ObjectRefList>();
}
const Object& Value::asObject() const {
    if (kind_ != ValueKind::Object) wrongKind("object");
    return *object_;
}

// Equal values must give equal hashes, so each case follows the matching case of operator==. The
// accessors cannot throw here, because each is called for its own kind.
std::size_t Value::hash() const noexcept {
    // Starting from the kind keeps an int list and an int set with the same items from hashing
    // alike by design.
    std::size_t h = static_cast<std::size_t>(kind_);
    switch (kind_) {
        case ValueKind::Null: return h;
        case ValueKind::Int: return combine(h, std::hash<std::int64_t>{}(int_));
        case ValueKind::Double: return combine(h, hashDouble(double_));
        case ValueKind::Bool: return combine(h, bool_);
        case ValueKind::String: return combine(h, std::hash<std::string_view>{}(asString()));
        case ValueKind::Bytes:
            for (auto b : asBytes()) h = combine(h, b);
            return h;
        case ValueKind::IntList:
            for (auto i : asInts()) h = combine(h, std::hash<std::int64_t>{}(i));
            return h;
        case ValueKind::DoubleList:
            // Uses hashDouble instead of std::hash so that lists which differ in NaN bits or in
            // the sign of zero, and so compare equal, hash alike.
            for (auto d : asDoubles()) h = combine(h, hashDouble(d));
            return h;
        case ValueKind::BoolList:
            for (bool b : asBools()) h = combine(h, b);
            return h;
        case ValueKind::StringList:
            for (const auto& s : asStrings()) h = combine(h, std::hash<std::string>{}(s));
            return h;
        case ValueKind::List:
            for (const auto& v : asValues()) h = combine(h, v.hash());
            return h;
        // Sets and maps are equal regardless of order, so their hash must be too.
        case ValueKind::IntSet:
            for (auto i : asInts()) h += std::hash<std::int64_t>{}(i);
            return h;
        case ValueKind::DoubleSet:
            for (auto d : asDoubles()) h += hashDouble(d);
            return h;
        case ValueKind::StringSet:
            for (const auto& s : asStrings()) h += std::hash<std::string>{}(s);
            return h;
        case ValueKind::Set:
            for (const auto& v : asValues()) h += v.hash();
            return h;
        case ValueKind::Map:
            // Each key is first tied to its value by combine, so that swapping the values of two
            // keys changes the terms; the sum then makes the order of entries irrelevant.
            for (const auto& [k, v] : asMap()) h += combine(k.hash(), v.hash());
            return h;
        case ValueKind::ObjectRefList: {
            const auto& refs = asObjectRefList();
            h = combine(h, std::hash<std::string>{}(refs.boxName));
            for (const auto& k : refs.keys) h = combine(h, k.hash());
            return h;
        }
        case ValueKind::Object: return combine(h, asObject().hash());
    }
    return h;
}

bool operator==(const Value& a, const Value& b) {
    // Values of different kinds are unequal, even int 1 and double 1.0, or a list and a set with
    // the same items. Past this line the accessors on b cannot throw, because b has the kind the
    // switch selects.
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case ValueKind::Null: return true;
        case ValueKind::Int: return a.asInt() == b.asInt();
        case ValueKind::Double: return sameDouble(a.asDouble(), b.asDouble());
        case ValueKind::Bool: return a.asBool() == b.asBool();
        case ValueKind::String: return a.asString() == b.asString();
        case ValueKind::Bytes: {
            const auto x = a.asBytes(), y = b.asBytes();
            // The empty test keeps possible null pointers away from memcmp.
            return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size()) == 0);
        }
        case ValueKind::IntList: return a.asInts() == b.asInts();
        case ValueKind::DoubleList: {
            const auto &x = a.asDoubles(), &y = b.asDoubles();
            if (x.size() != y.size()) return false;
            // Compares item by item because vector's own == would make a list with a NaN differ
            // from itself.
            for (std::size_t i = 0; i < x.size(); ++i) {
                if (!sameDouble(x[i], y[i])) return false;
            }
            return true;
        }
        case ValueKind::BoolList: return a.asBools() == b.asBools();
        case ValueKind::StringList: return a.asStrings() == b.asStrings();
        case ValueKind::List: return a.asValues() == b.asValues();
        case ValueKind::Map: return a.asMap() == b.asMap();
        case ValueKind::ObjectRefList: return a.asObjectRefList() == b.asObjectRefList();
        case ValueKind::IntSet:
            return sameElements<std::int64_t, std::hash<std::int64_t>, std::equal_to<>>(a.asInts(), b.asInts());
        case ValueKind::DoubleSet: return sameElements<double, DoubleHash, DoubleEq>(a.asDoubles(), b.asDoubles());
        case ValueKind::StringSet:
            return sameElements<std::string, std::hash<std::string>, std::equal_to<>>(a.asStrings(), b.asStrings());
        case ValueKind::Set: return sameElements<Value, ValueHash, std::equal_to<>>(a.asValues(), b.asValues());
        // The left operand decides, so an equals override should be symmetric and agree with the
        // object's hash.
        case ValueKind::Object: return a.asObject().equals(b.asObject());
    }
    return false;
}

// Produces text for display, not for parsing back: strings appear without quotes or escapes, so
// the string 1 and the int 1 look the same. Lists use square brackets, sets and maps braces.
std::string Value::toString() const {
    switch (kind_) {
        case ValueKind::Null: return "null";
        case ValueKind::Int: return std::to_string(asInt());
        case ValueKind::Double: return doubleText(asDouble());
        case ValueKind::Bool: return asBool() ? "true" : "false";
        case ValueKind::String: return std::string(asString());
        case ValueKind::Bytes: return joined(asBytes(), '[', ']', [](std::uint8_t b) { return std::to_string(b); });
        case ValueKind::IntList:
        case ValueKind::IntSet: {
            const char open = kind_ == ValueKind::IntSet ? '{' : '[';
            return joined(asInts(), open, open == '{' ? '}' : ']', [](std::int64_t i) { return std::to_string(i); });
        }
        case ValueKind::DoubleList:
        case ValueKind::DoubleSet: {
            const char open = kind_ == ValueKind::DoubleSet ? '{' : '[';
            return joined(asDoubles(), open, open == '{' ? '}' : ']', doubleText);
        }
        case ValueKind::BoolList:
            return joined(asBools(), '[', ']', [](bool b) { return std::string(b ? "true" : "false"); });
        case ValueKind::StringList:
        case ValueKind::StringSet: {
            const char open = kind_ == ValueKind::StringSet ? '{' : '[';
            return joined(asStrings(), open, open == '{' ? '}' : ']', [](const std::string& s) { return s; });
        }
        case ValueKind::List:
        case ValueKind::Set: {
            const char open = kind_ == ValueKind::Set ? '{' : '[';
            return joined(asValues(), open, open == '{' ? '}' : ']', [](const Value& v) { return v.toString(); });
        }
        case ValueKind::Map: {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, v] : asMap()) {
                if (!first) out += ", ";
                first = false;
                out += k.toString() + ": " + v.toString();
            }
            return out + "}";
        }
        case ValueKind::ObjectRefList: {
            const auto& refs = asObjectRefList();
            // Shows the keys alone; two lists that name different boxes compare unequal yet can
            // print the same text.
            return joined(refs.keys, '[', ']', [](const Key& k) { return k.toString(); });
        }
        case ValueKind::Object: return asObject().toString();
    }
    return {};
}

// Gives up just the arena's own reference, so values carved from the chunk stay valid after the
// arena is gone.
ValueArena::~ValueArena() {
    if (chunk_ != nullptr) releaseChunk(reinterpret_cast<ChunkHeader*>(chunk_));
}

Value ValueArena::bytes(std::span<const std::uint8_t> b) { return make(ValueKind::Bytes, b.data(), b.size()); }

Value ValueArena::text(std::string_view text) { return make(ValueKind::String, text.data(), text.size()); }

// Builds a string or byte list value, carving it from the current chunk when it is small enough.
// The result is used and released like one from Value::block. Carving moves used_ without a lock,
// so two threads must not carve from one arena at the same time.
Value ValueArena::make(ValueKind kind, const void* data, std::size_t size) {
    // Larger data gets its own allocation. The limit must leave room for a block plus the header
    // offset in an empty chunk, as the fit is not tested again after a new chunk is taken.
    if (size > kLargestCarved) return Value::block(kind, data, size);
    constexpr std::size_t kAlign = alignof(detail::ByteBlock);
    // Rounds up so that the next block starts aligned. With an alignment of 8 and a block header
    // of 16 bytes, for example, 5 bytes of data need 21 and take 24.
    const std::size_t bytes = (sizeof(detail::ByteBlock) + size + kAlign - 1) & ~(kAlign - 1);
    // A block does not span two chunks; when the rest of the chunk is too short, that tail stays
    // unused.
    if (chunk_ == nullptr || used_ + bytes > kChunkBytes) {
        if (chunk_ != nullptr) releaseChunk(reinterpret_cast<ChunkHeader*>(chunk_));
        chunk_ = static_cast<std::byte*>(::operator new (kChunkBytes, std::align_val_t{kChunkBytes}));
        new (chunk_) ChunkHeader();
        // Skips the header and leaves the first block at an offset with the strictest fundamental
        // alignment.
        used_ = alignof(std::max_align_t);
    }
    auto* block = new (chunk_ + used_) detail::ByteBlock();
    used_ += bytes;
    // This is the reference that Value::release gives back through releaseChunkOf; without it the
    // chunk could be freed while the block is in use.
    reinterpret_cast<ChunkHeader*>(chunk_)->refs.retain();
    // Tells Value::release to give back a share of the chunk instead of freeing the block's
    // address, which operator new did not return.
    block->inChunk = true;
    block->size = size;
    if (size > 0) std::memcpy(block->data(), data, size);
    return Value(kind, block);
}

// Goes through set(), so a repeated key keeps its first position and takes the last value: a:1,
// b:2, a:3 becomes a:3, b:2.
Map::Map(std::initializer_list<Entry> entries) {
    reserve(entries.size());
    for (const auto& [k, v] : entries) set(k, v);
}

// Both containers grow together, since every key has one entry and one index record.
void Map::reserve(std::size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
}

void Map::set(Value key, Value value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        // Replaces the value in place; the key and its position stay, so the index needs no
        // change.
        entries_[it->second].second = std::move(value);
        return;
    }
    // Must come before the append: the size is still the position the new entry will get, and key
    // has not yet been moved from.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

// Returns null for a missing key, while a key stored with a null value gives a pointer to that
// value. The pointer leads into the entries, so a later set() that adds a key may leave it
// dangling.
const Value* Map::find(const Value& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool operator==(const Map& a, const Map& b) {
    // Keys are unique within a map, so with equal sizes it is enough to look up the entries of a
    // in b. The order of insertion does not count.
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a) {
        const Value* other = b.find(k);
        if (other == nullptr || !(*other == v)) return false;
    }
    return true;
}

}  // namespace pellik
