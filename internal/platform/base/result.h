#pragma once

#include <optional>
#include <utility>

#include "internal/platform/base/error.h"

namespace tavo {

namespace detail {
// Ends the process with the error's text: reading the value of a failed Result is a bug.
[[noreturn]] void valueOfFailedResult(const Error& error);
}  // namespace detail

// A value or the error that prevented it. Reading the value of a failed one aborts (also in
// release builds, where an unchecked read would otherwise be undefined).
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return error_.ok(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return error_; }
  T& value() & { return checked(); }
  const T& value() const& { return checked(); }
  T&& value() && { return std::move(checked()); }
  T* operator->() { return &checked(); }
  const T* operator->() const { return &checked(); }
  T& operator*() { return checked(); }
  const T& operator*() const { return checked(); }

 private:
  T& checked() {
    if (!value_) detail::valueOfFailedResult(error_);
    return *value_;
  }
  const T& checked() const {
    if (!value_) detail::valueOfFailedResult(error_);
    return *value_;
  }

  std::optional<T> value_;
  Error error_;
};

}  // namespace tavo
