/*
 * Draws random bytes from OpenSSL chunk by chunk until the span is used up; an empty span draws
 * none.
 */
#include "secure_random.h"

#include <openssl/rand.h>

#include <climits>

#include "pellik/storage_error.h"

namespace pellik {

void secureRandomBytes(std::span<std::uint8_t> out) {
    while (!out.empty()) {
        // RAND_bytes takes its length as an int, so larger spans need several calls.
        const std::size_t n = out.size() > INT_MAX ? INT_MAX : out.size();
        if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
            throw StorageError("The secure random generator failed.");
        }
        out = out.subspan(n);
    }
}

}  // namespace pellik
