/*
 * Keeps the adapters for typed values and finds one by type id or by value. Registration turns an
 * adapter's own id into an internal one, leaving 0 to 31 and 256 to 319 free of user adapters,
 * then stores the entry in adapters_ and its index in byId_. Lookup by id goes through byId_;
 * lookup by value scans adapters_ in order, so the order of registration decides precedence.
 */
#include "pellik/adapter_registry.h"

#include <string>

#include "builtin_adapters.h"
#include "pellik/storage_error.h"

namespace pellik {

// The sink is kept by address and must outlive the registry. LocalDateTime goes in before
// DateTime, of which it is a kind, since the earlier of two accepting adapters wins.
AdapterRegistry::AdapterRegistry(NoticeSink& notices) : notices_(&notices) {
    registerAdapter(std::make_shared<LocalDateTimeAdapter>(), true);
    registerAdapter(std::make_shared<BigIntAdapter>(), true);
    registerAdapter(std::make_shared<DateTimeAdapter>(), true);
    registerAdapter(std::make_shared<DurationAdapter>(), true);
}

int AdapterRegistry::toInternalTypeId(int typeId, bool builtIn) {
    int internal = -1;
    if (typeId >= 0 && typeId <= kMaxUserTypeId) {
        if (builtIn) {
            internal = typeId < 32 ? typeId : typeId + 224;
        } else {
            // User ids step around the reserved blocks: 223 becomes 255, and 224 becomes 320
            // instead of 256.
            internal = typeId < 224 ? typeId + 32 : typeId + 96;
        }
    }
    // This also stops a built-in id that passed the first check but grew too large, such as 65400
    // + 224 = 65624.
    if (internal < 0 || internal > kMaxTypeId) {
        throw StorageError(
            "TypeId " + std::to_string(typeId) +
            " not allowed. Type ids must be in the range 0 <= typeId <= " + std::to_string(kMaxUserTypeId) + ".");
    }
    return internal;
}

bool AdapterRegistry::isReservedTypeId(int internalId) noexcept {
    return (internalId >= 0 && internalId <= 31) || (internalId >= 256 && internalId <= 319);
}

void AdapterRegistry::registerAdapter(std::shared_ptr<const AnyTypeAdapter> adapter, bool builtIn) {
    if (adapter->valueType() == typeid(Object)) {
        // This is only a notice: registration goes on.
        notices_->notice(
            "Registering type adapters for dynamic type must be avoided, otherwise all the write "
            "requests to Pellik will be handled by given adapter. Please explicitly provide "
            "adapter type on registerAdapter method to avoid this kind of issues. For example if "
            "you want to register MyTypeAdapter for MyType class you can call like this: "
            "registerAdapter<MyType>(MyTypeAdapter())");
    }
    const int id = toInternalTypeId(adapter->typeId(), builtIn);
    if (!builtIn) {
        // Checked before anything is stored, so a refused adapter leaves the registry as it was.
        if (byId_.count(id) != 0) {
            throw StorageError("There is already a TypeAdapter for typeId " + std::to_string(adapter->typeId()) + ".");
        }
        for (const auto& existing : adapters_) {
            if (*existing.type == adapter->valueType() && existing.typeId != id) {
                const auto describe = [](const AnyTypeAdapter& a) {
                    return a.name() + " (typeId " + std::to_string(a.typeId()) + ")";
                };
                const std::string a = describe(*adapter);
                const std::string b = describe(*existing.adapter);
                notices_->notice("WARNING: You are trying to register " + a + " for type " + adapter->valueTypeName() +
                                 " but there is already a TypeAdapter for this type: " + b + ". Note that " + a +
                                 " will have no effect as " + b +
                                 " takes precedence. If you want to override the existing "
                                 "adapter, set override: true.");
                break;
            }
        }
    }
    RegisteredAdapter entry{adapter, id, &adapter->valueType()};
    auto it = byId_.find(id);
    if (it != byId_.end()) {
        // Overwriting the slot keeps the old adapter's index, and with it its precedence.
        adapters_[it->second] = std::move(entry);
    } else {
        // The size before push_back is the new entry's index, so the order of these two lines
        // matters.
        byId_.emplace(id, adapters_.size());
        adapters_.push_back(std::move(entry));
    }
}

// Takes an internal id, whereas hasAdapterForTypeId takes a user id and maps it first. The pointer
// leads into adapters_, so it should not be held across a registration.
const RegisteredAdapter* AdapterRegistry::findAdapterForTypeId(int internalId) const {
    auto it = byId_.find(internalId);
    return it == byId_.end() ? nullptr : &adapters_[it->second];
}

bool AdapterRegistry::hasAdapterForTypeId(int typeId) const {
    return findAdapterForTypeId(toInternalTypeId(typeId, false)) != nullptr;
}

const RegisteredAdapter* AdapterRegistry::findAdapterForValue(const Object& object) const {
    // A full pass for exact matches comes first, so an earlier adapter for a base type can't take
    // a value that has its own adapter.
    for (const auto& entry : adapters_) {
        if (entry.adapter->isExactType(object)) return &entry;
    }
    for (const auto& entry : adapters_) {
        if (entry.adapter->accepts(object)) return &entry;
    }
    return nullptr;
}

}  // namespace pellik
