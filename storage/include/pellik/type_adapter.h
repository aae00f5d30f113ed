#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "pellik/object.h"
#include "pellik/value.h"

namespace pellik {

class ByteReader;
class ByteWriter;

// The type-erased face of an adapter, as the registry and the codec see it.
// Adapters hold no state that changes; one instance may serve every box.
class AnyTypeAdapter {
public:
    virtual ~AnyTypeAdapter() = default;

    // The id the adapter was declared with (before the registry maps it to
    // an internal id).
    virtual int typeId() const = 0;
    // The adapter's class name, for the registry's messages.
    virtual std::string name() const { return readableTypeName(typeid(*this)); }
    // The C++ type of the values this adapter stores.
    virtual const std::type_info& valueType() const = 0;
    virtual std::string valueTypeName() const = 0;
    // True for the adapters of the engine's own record types (colour, time
    // of day); marks their values in the inspector encoding.
    virtual bool isEngineRecord() const { return false; }

    // True when `object`'s run-time type is exactly the adapter's type.
    virtual bool isExactType(const Object& object) const = 0;
    // True when `object` is an instance of the adapter's type (the type
    // itself or a type derived from it).
    virtual bool accepts(const Object& object) const = 0;

    // Reads one value's bytes (after its type id) and returns it as a Value.
    virtual Value readValue(ByteReader& reader) const = 0;
    // Precondition: accepts(object).
    virtual void writeObject(ByteWriter& writer, const Object& object) const = 0;
};

// An adapter that stores values of type T. T either derives from Object
// (then a value is held as that object) or is any other copyable record
// (then Value::of<T> holds it inside Boxed<T>). read() must consume exactly
// the bytes write() produces; it raises StorageError on bytes it cannot
// accept and never trusts a count it read without checking it against the
// reader's remaining bytes.
template <class T>
class TypeAdapter : public AnyTypeAdapter {
public:
    virtual T read(ByteReader& reader) const = 0;
    virtual void write(ByteWriter& writer, const T& value) const = 0;

    const std::type_info& valueType() const final { return typeid(T); }
    std::string valueTypeName() const final { return readableTypeName(typeid(T)); }

    bool isExactType(const Object& object) const final {
        if constexpr (std::is_base_of_v<Object, T>) {
            return typeid(object) == typeid(T);
        } else {
            return typeid(object) == typeid(Boxed<T>);
        }
    }

    bool accepts(const Object& object) const final { return held(object) != nullptr; }

    Value readValue(ByteReader& reader) const final { return Value::of<T>(read(reader)); }

    void writeObject(ByteWriter& writer, const Object& object) const final { write(writer, *held(object)); }

private:
    static const T* held(const Object& object) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return dynamic_cast<const T*>(&object);
        } else {
            const auto* boxed = dynamic_cast<const Boxed<T>*>(&object);
            return boxed ? &boxed->value : nullptr;
        }
    }
};

}  // namespace pellik
