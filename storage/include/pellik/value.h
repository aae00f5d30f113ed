#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "pellik/key.h"
#include "pellik/object.h"

namespace pellik {

class Map;
class Value;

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
enum class ValueKind {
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

// An immutable value that a box can store. Copies are cheap: collections
// and objects are shared, never changed after construction. Equality is
// deep and kind-strict (the integer 1 and the double 1.0 differ); doubles
// compare by value, with every NaN equal to every other NaN so that stored
// values compare equal to what was written.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : kind_(ValueKind::Bool), v_(b) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) Value(I i) : kind_(ValueKind::Int), v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : kind_(ValueKind::Double), v_(d) {}
    Value(std::string s) : kind_(ValueKind::String), v_(std::move(s)) {}
    Value(std::string_view s) : Value(std::string(s)) {}
    Value(const char* s) : Value(std::string(s)) {}
    Value(Map m);
    Value(ObjectRefList refs);

    static Value bytes(Bytes b);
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
    static Value object(std::shared_ptr<const Object> object);

    // Wraps any record: a type derived from Object is held as it is, any
    // other type inside Boxed<T>.
    template <class T>
    static Value of(T value) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return object(std::make_shared<const T>(std::move(value)));
        } else {
            return object(std::make_shared<const Boxed<T>>(std::move(value)));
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
    const std::string& asString() const;
    const Bytes& asBytes() const;
    const std::vector<std::int64_t>& asInts() const;    // IntList or IntSet
    const std::vector<double>& asDoubles() const;       // DoubleList or DoubleSet
    const std::vector<bool>& asBools() const;           // BoolList
    const std::vector<std::string>& asStrings() const;  // StringList or StringSet
    const std::vector<Value>& asValues() const;         // List or Set
    const Map& asMap() const;
    const ObjectRefList& asObjectRefList() const;
    const Object& asObject() const;
    const std::shared_ptr<const Object>& objectPointer() const;

    // The record inside an Object value when it is a T (or derives from T,
    // for Object-derived types); nullptr otherwise.
    template <class T>
    const T* objectAs() const {
        if (kind_ != ValueKind::Object) return nullptr;
        const Object* o = std::get<ObjectPtr>(v_).get();
        if constexpr (std::is_base_of_v<Object, T>) {
            return dynamic_cast<const T*>(o);
        } else {
            const auto* boxed = dynamic_cast<const Boxed<T>*>(o);
            return boxed ? &boxed->value : nullptr;
        }
    }

    std::size_t hash() const noexcept;
    // A readable text form: null, 1, 1.0, true, text as is, [a, b], {k: v}.
    std::string toString() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    using ObjectPtr = std::shared_ptr<const Object>;
    using Storage =
        std::variant<std::monostate, std::int64_t, double, bool, std::string, std::shared_ptr<const Bytes>,
                     std::shared_ptr<const std::vector<std::int64_t>>, std::shared_ptr<const std::vector<double>>,
                     std::shared_ptr<const std::vector<bool>>, std::shared_ptr<const std::vector<std::string>>,
                     std::shared_ptr<const std::vector<Value>>, std::shared_ptr<const Map>,
                     std::shared_ptr<const ObjectRefList>, ObjectPtr>;

    Value(ValueKind kind, Storage v) : kind_(kind), v_(std::move(v)) {}
    [[noreturn]] void wrongKind(std::string_view expected) const;

    ValueKind kind_ = ValueKind::Null;
    Storage v_;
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
