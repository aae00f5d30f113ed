#pragma once

// How the Qt side reports that something failed. A function that can fail
// returns a Result<T>: the value it gives, or an Error; Result<void> holds
// nothing or an Error. A function that cannot fail returns its plain value.
//
//   Result<QString> read = co_await storage.read(key);
//   if (!read) return read.error();         // hands the failure on
//   use(*read);
//
// The error's message is the text the user or the log sees, as it is; its
// kind tells apart the failures a caller acts on differently (an item that
// is not there may be made, one that cannot be reached may not).

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace quorvane {

struct Error {
  enum class Kind {
    failed,       // the operation was tried and did not happen
    notFound,     // what was asked for is not there
    invalid,      // what was found cannot be used
    unavailable,  // the facility that holds it cannot be reached, or is locked
  };

  QString message;
  Kind kind = Kind::failed;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  // A failure without a message: what a task holds before it has run, so
  // that a result nobody set never reads as a success.
  Result() = default;
  Result(T value) : state_(std::in_place_index<1>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<0>, std::move(error)) {}

  bool ok() const { return state_.index() == 1; }
  explicit operator bool() const { return ok(); }

  // The value; throws std::bad_variant_access on a failure.
  T& value() & { return std::get<1>(state_); }
  const T& value() const& { return std::get<1>(state_); }
  T&& value() && { return std::get<1>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The failure; throws std::bad_variant_access on a success.
  const Error& error() const { return std::get<0>(state_); }

 private:
  std::variant<Error, T> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }

  // The failure; throws std::bad_optional_access on a success.
  const Error& error() const { return error_.value(); }

 private:
  std::optional<Error> error_;
};

}  // namespace quorvane
