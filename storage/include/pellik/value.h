#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "pellik/key.h"
#include "pellik/object.h"
#include "pellik/ref_count.h"

namespace pellik {

class Map;
class Value;
class ValueArena;

using Bytes = std::vector<std::uint8_t>;

// A list of records held by reference: the name of the box they live in and
// their keys. The codec stores it as is; resolving it to the records is the
// engine's business.
struct ObjectRefList {
    std::string boxName;
    std::vector<Key> keys;
    friend bool operator==(const ObjectRefList&, const ObjectRefList&) = default;
};

// The kinds the box file format tells apart. A list of integers and a list
// of values that happen to be integers are different kinds and are stored
// differently; so are lists and sets. Sets keep their insertion order and
// hold no duplicates.
enum class ValueKind : std::uint8_t {
    Null,
    Int,
    Double,
    Bool,
    String,
    Bytes,
    IntList,
    DoubleList,
    BoolList,
    StringList,
    List,
    Map,
    ObjectRefList,
    IntSet,
    DoubleSet,
    StringSet,
    Set,
    Object,
};

// The name of a kind as it appears in messages ("int list", "map" ...).
std::string_view kindName(ValueKind kind) noexcept;

namespace detail {
// The shared, never changed part of a value that does not fit in place: a
// count and what it holds, in one allocation.
struct ValueBlock {
    RefCount refs;
};
template <class T>
struct HeldValue final : ValueBlock {
    explicit HeldValue(T v) : value(std::move(v)) {}
    const T value;
};
// A byte list or a text: its size, then its bytes. `inChunk`: carved from
// a ValueArena's chunk rather than allocated alone.
struct ByteBlock final : ValueBlock {
    bool inChunk = false;
    std::size_t size;
    const std::uint8_t* data() const noexcept { return reinterpret_cast<const std::uint8_t*>(this + 1); }
    std::uint8_t* data() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
};
}  // namespace detail

// An immutable value that a box can store. Copies are cheap: whatever does
// not fit in the value itself (texts, byte lists, collections, objects) is
// shared, never changed after construction. Equality is deep and
// kind-strict (the integer 1 and the double 1.0 differ); doubles compare by
// value, with every NaN equal to every other NaN so that stored values
// compare equal to what was written.
class Value {
public:
    Value() noexcept : int_(0) {}
    Value(std::nullptr_t) noexcept : int_(0) {}
    Value(bool b) noexcept : kind_(ValueKind::Bool), int_(0) { bool_ = b; }
    template <std::integral I>
    requires(!std::same_as<I, bool>) Value(I i)
    noexcept : kind_(ValueKind::Int), int_(static_cast<std::int64_t>(i)) {}
    Value(double d) noexcept : kind_(ValueKind::Double), double_(d) {}
    Value(std::string_view s);
    Value(const std::string& s) : Value(std::string_view(s)) {}
    Value(const char* s) : Value(std::string_view(s)) {}
    Value(Map m);
    Value(ObjectRefList refs);

    Value(const Value& other) noexcept : kind_(other.kind_), int_(other.int_) { retain(); }
    Value(Value&& other) noexcept : kind_(other.kind_), int_(other.int_) {
        other.kind_ = ValueKind::Null;
        other.int_ = 0;
    }
    Value& operator=(const Value& other) noexcept {
        Value copy(other);
        swap(copy);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        Value moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Value() {
        if (sharesBlock()) release();
    }
    void swap(Value& other) noexcept {
        std::swap(kind_, other.kind_);
        std::swap(int_, other.int_);
    }

    // The bytes are copied into the value's one block.
    static Value bytes(std::span<const std::uint8_t> b);
    static Value bytes(std::initializer_list<std::uint8_t> b) { return bytes(std::span(b.begin(), b.size())); }
    static Value intList(std::vector<std::int64_t> items);
    static Value doubleList(std::vector<double> items);
    static Value boolList(std::vector<bool> items);
    static Value stringList(std::vector<std::string> items);
    static Value list(std::vector<Value> items);
    // Sets drop repeated elements, keeping the first occurrence's place.
    static Value intSet(std::vector<std::int64_t> items);
    static Value doubleSet(std::vector<double> items);
    static Value stringSet(std::vector<std::string> items);
    static Value set(std::vector<Value> items);

    // Wraps any record: a type derived from Object is held as it is, any
    // other type inside Boxed<T>, in the room the record keeps for it when
    // it has some (HasBoxRoom).
    template <class T>
    static Value of(T value) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return Value(static_cast<const Object*>(new const T(std::move(value))));
        } else {
            if constexpr (HasBoxRoom<T>) {
                if (void* room = value.takeBoxRoom(sizeof(Boxed<T>))) {
                    return Value(static_cast<const Object*>(::new (room) const Boxed<T>(std::move(value))));
                }
            }
            return Value(static_cast<const Object*>(new const Boxed<T>(std::move(value))));
        }
    }

    ValueKind kind() const noexcept { return kind_; }
    bool isNull() const noexcept { return kind_ == ValueKind::Null; }
    bool isObject() const noexcept { return kind_ == ValueKind::Object; }

    // Accessors. Each raises StorageError naming the expected and the actual
    // kind when the value is of another kind, so that an adapter reading a
    // record from crafted bytes fails cleanly.
    std::int64_t asInt() const;
    double asDouble() const;
    // An integer or a double as a double (stored numbers are doubles anyway).
    double asNumber() const;
    bool asBool() const;
    // A view of the text the value holds (it lives as long as the value).
    std::string_view asString() const;
    std::span<const std::uint8_t> asBytes() const;
    const std::vector<std::int64_t>& asInts() const;    // IntList or IntSet
    const std::vector<double>& asDoubles() const;       // DoubleList or DoubleSet
    const std::vector<bool>& asBools() const;           // BoolList
    const std::vector<std::string>& asStrings() const;  // StringList or StringSet
    const std::vector<Value>& asValues() const;         // List or Set
    const Map& asMap() const;
    const ObjectRefList& asObjectRefList() const;
    const Object& asObject() const;

    // The record inside an Object value when it is a T (or derives from T,
    // for Object-derived types); nullptr otherwise.
    template <class T>
    const T* objectAs() const {
        if (kind_ != ValueKind::Object) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return dynamic_cast<const T*>(object_);
        } else {
            const auto* boxed = dynamic_cast<const Boxed<T>*>(object_);
            return boxed ? &boxed->value : nullptr;
        }
    }

    std::size_t hash() const noexcept;
    // A readable text form: null, 1, 1.0, true, text as is, [a, b], {k: v}.
    std::string toString() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    friend class ValueArena;
    // Takes over a new object (holding the one reference it starts with).
    explicit Value(const Object* adopted) noexcept;
    // Takes over a new block (holding the one reference it starts with).
    Value(ValueKind kind, const detail::ValueBlock* adopted) noexcept;
    template <class T>
    static Value held(ValueKind kind, T value);
    // A byte list or a text, copied into one block.
    static Value block(ValueKind kind, const void* data, std::size_t size);
    template <class T>
    const T& heldAs() const noexcept {
        return static_cast<const detail::HeldValue<T>*>(block_)->value;
    }

    // Null, integers, doubles and bools are held in place; every other kind
    // points at a counted block or object.
    bool sharesBlock() const noexcept { return kind_ >= ValueKind::String; }
    void retain() const noexcept {
        if (!sharesBlock()) return;
        if (kind_ == ValueKind::Object) {
            object_->refs_.retain();
        } else {
            block_->refs.retain();
        }
    }
    // Drops this value's reference, freeing the block with the last one.
    void release() noexcept;
    [[noreturn]] void wrongKind(std::string_view expected) const;

    ValueKind kind_ = ValueKind::Null;
    union {
        std::int64_t int_;
        double double_;
        bool bool_;
        const detail::ValueBlock* block_;
        const Object* object_;
    };
};

static_assert(sizeof(Value) == 16);

// Makes the blocks of small byte lists and texts for a load that makes
// many at once, carving them one after another from shared 32 KiB chunks:
// no allocation each, and a loaded box's values lie together. A chunk is
// freed with the last value carved from it, on whatever thread; the arena
// itself belongs to one thread and may go before its values.
class ValueArena {
public:
    ValueArena() = default;
    ~ValueArena();
    ValueArena(const ValueArena&) = delete;
    ValueArena& operator=(const ValueArena&) = delete;

    Value bytes(std::span<const std::uint8_t> b);
    // `text` must be valid UTF-8 (the caller checked it).
    Value text(std::string_view text);

    static constexpr std::size_t kChunkBytes = 32 << 10;
    // Larger values get a block of their own.
    static constexpr std::size_t kLargestCarved = 256;

private:
    Value make(ValueKind kind, const void* data, std::size_t size);

    std::byte* chunk_ = nullptr;
    std::size_t used_ = 0;
};

struct ValueHash {
    std::size_t operator()(const Value& v) const noexcept { return v.hash(); }
};

// An ordered map from values to values: iteration follows insertion order,
// setting an existing key replaces its value in place. Equality ignores
// order (two maps are equal when they hold the same pairs).
class Map {
public:
    using Entry = std::pair<Value, Value>;

    Map() = default;
    Map(std::initializer_list<Entry> entries);

    void set(Value key, Value value);
    // nullptr when the key is absent.
    const Value* find(const Value& key) const;
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    void reserve(std::size_t n);
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    friend bool operator==(const Map& a, const Map& b);

private:
    std::vector<Entry> entries_;
    std::unordered_map<Value, std::size_t, ValueHash> index_;
};

}  // namespace pellik
