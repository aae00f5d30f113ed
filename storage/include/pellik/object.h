#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

#include "pellik/ref_count.h"

namespace pellik {

// The short, readable name of a C++ type: demangled, without its namespaces
// ("quorvane::ClipboardEntry" prints as "ClipboardEntry"). Used in messages.
std::string readableTypeName(const std::type_info& type);

// A value that is stored through a TypeAdapter rather than as one of the
// codec's own kinds (dates, big integers, colours, the application's
// records). Its run-time type is what the registry matches adapters on:
// an adapter for T takes a value whose type is exactly T first, else the
// first adapter whose T the value derives from.
//
// An object held by a Value carries its own reference count, so that a
// stored record takes one allocation; Value::of makes it.
class Object {
public:
    virtual ~Object() = default;

    // The name used in messages such as "Cannot write, unknown type: ...".
    virtual std::string typeName() const { return readableTypeName(typeid(*this)); }
    // Deep equality; values of different run-time types are never equal.
    virtual bool equals(const Object& other) const = 0;
    // Must agree with equals(): equal objects hash alike.
    virtual std::size_t hash() const { return typeid(*this).hash_code(); }
    // Text form used when a frame or value is printed.
    virtual std::string toString() const { return "Instance of '" + typeName() + "'"; }

private:
    friend class Value;
    detail::RefCount refs_;
};

template <class T>
class Boxed;

// A record type whose values may keep room for the Boxed that holds them in
// their own memory (a record decoded from a box then takes one allocation,
// not two). takeBoxRoom(n) gives that room, n bytes aligned for a Boxed<T>,
// to one holder at most over the value's life (null: none, the holder is
// allocated); isBoxRoom(at) says whether `at` is it. The room must stay
// valid while any copy of the value lives: the holder keeps a copy.
template <class T>
concept HasBoxRoom = requires(const T& value, const void* at) {
    { value.takeBoxRoom(sizeof(Boxed<T>)) }
    noexcept->std::same_as<void*>;
    { value.isBoxRoom(at) }
    noexcept->std::same_as<bool>;
};

// Holds a value of a type that does not derive from Object, so that plain
// application records can be stored without knowing about this engine.
// Equality and hashing use the type's own == and std::hash when it has them.
template <class T>
class Boxed final : public Object {
public:
    explicit Boxed(T value) : value(std::move(value)) {}

    // A holder in its value's room (HasBoxRoom) goes before the memory it
    // lies in: the value is let go of last. Any other was allocated.
    static void operator delete(Boxed* boxed, std::destroying_delete_t) noexcept {
        if constexpr (HasBoxRoom<T>) {
            if (boxed->value.isBoxRoom(boxed)) {
                const T last = boxed->value;
                boxed->~Boxed();
                return;
            }
        }
        boxed->~Boxed();
        ::operator delete(boxed);
    }

    std::string typeName() const override { return readableTypeName(typeid(T)); }

    bool equals(const Object& other) const override {
        const auto* o = dynamic_cast<const Boxed<T>*>(&other);
        if (o == nullptr) return false;
        if constexpr (std::equality_comparable<T>) {
            return value == o->value;
        } else {
            return this == o;
        }
    }

    std::size_t hash() const override {
        if constexpr (requires(const T& t) { std::hash<T>{}(t); }) {
            return std::hash<T>{}(value);
        } else {
            return typeid(T).hash_code();
        }
    }

    std::string toString() const override {
        if constexpr (requires(const T& t) {
                          { t.toString() } -> std::convertible_to<std::string>;
                      }) {
            return value.toString();
        } else {
            return Object::toString();
        }
    }

    const T value;
};

}  // namespace pellik
