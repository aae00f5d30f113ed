/*
 * Turns a type's runtime name into a short readable one, falling back to the raw name when
 * demangling fails.
 */
#include "pellik/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace pellik {

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    // Drop the namespaces of the outer name; template arguments stay whole.
    const std::size_t angle = name.find('<');
    // Searching back from the first '<' ignores any "::" inside the arguments: a::Box<b::C>
    // becomes Box<b::C>.
    const std::size_t cut = name.rfind("::", angle);
    if (cut != std::string::npos && (angle == std::string::npos || cut < angle)) {
        name.erase(0, cut + 2);
    }
    return name;
}

}  // namespace pellik
