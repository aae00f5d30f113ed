/*
 * Keeps the message twice: prefixed for what(), plain in message_.
 */
#include "pellik/storage_error.h"

#include <utility>

namespace pellik {

// The base class reads message before message_ takes it by move.
StorageError::StorageError(std::string message)
    : std::runtime_error("PellikError: " + message), message_(std::move(message)) {}

}  // namespace pellik
