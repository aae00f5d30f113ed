#pragma once

#include <stdexcept>
#include <string>

namespace pellik {

// The one error type of the storage engine. It carries a fixed English
// message; its text form (toString, and what()) is "PellikError: " followed
// by that message. Every failure the engine reports to its callers, from a
// read past the end of a frame to a wrong key length, is a StorageError.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(std::string message);

    // The message without the "PellikError: " prefix.
    const std::string& message() const noexcept { return message_; }
    std::string toString() const { return what(); }

private:
    std::string message_;
};

}  // namespace pellik
