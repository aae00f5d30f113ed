#pragma once

#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "pellik/notice_sink.h"
#include "pellik/type_adapter.h"

namespace pellik {

// One registered adapter: the adapter, the internal type id it is stored
// under, and the value type it serves.
struct RegisteredAdapter {
    std::shared_ptr<const AnyTypeAdapter> adapter;
    int typeId = 0;  // internal id
    const std::type_info* type = nullptr;
};

// Maps type ids to adapters, in registration order. A new registry already
// holds the four built-in adapters (internal ids 16, 17, 18 and 20).
//
// Given ids map to internal ids so that built-in and user adapters never
// collide:
//   given 0..31       built-in: kept        user: id + 32
//   given 32..223     built-in: id + 224    user: id + 32   (64..255)
//   given 224..65439  built-in: id + 224    user: id + 96   (320..65535)
// Internal ids 0..31 and 256..319 are reserved for built-in adapters.
class AdapterRegistry {
public:
    static constexpr int kMaxOneByteTypeId = 255;
    static constexpr int kMaxTypeId = 65535;
    static constexpr int kMaxUserTypeId = 65439;

    // Warnings of the registry and of the values written through it go to
    // `notices`, which must outlive the registry.
    explicit AdapterRegistry(NoticeSink& notices = standardOutputNotices());

    NoticeSink& notices() const { return *notices_; }

    // Registers `adapter` under toInternalTypeId(adapter->typeId(), builtIn).
    // A user registration whose id is taken raises StorageError "There is
    // already a TypeAdapter for typeId N."; one whose value type already has
    // an adapter under another id prints a warning and is stored anyway (the
    // earlier adapter keeps precedence when writing). A built-in
    // registration replaces silently, keeping the entry's place.
    void registerAdapter(std::shared_ptr<const AnyTypeAdapter> adapter, bool builtIn = false);

    // The internal id for a given id. Raises StorageError "TypeId N not
    // allowed. ..." for an id outside 0..65439.
    static int toInternalTypeId(int typeId, bool builtIn);
    // True when internal `id` is one of the ranges kept for built-in adapters.
    static bool isReservedTypeId(int internalId) noexcept;

    // nullptr when no adapter holds the internal id.
    const RegisteredAdapter* findAdapterForTypeId(int internalId) const;
    // Whether a user adapter with given id `typeId` is registered.
    bool hasAdapterForTypeId(int typeId) const;
    // The adapter that writes `object`: the first registered for exactly its
    // run-time type, otherwise the first that accepts it; nullptr when none.
    const RegisteredAdapter* findAdapterForValue(const Object& object) const;

private:
    std::vector<RegisteredAdapter> adapters_;    // registration order
    std::unordered_map<int, std::size_t> byId_;  // internal id -> position
    NoticeSink* notices_;
};

}  // namespace pellik
