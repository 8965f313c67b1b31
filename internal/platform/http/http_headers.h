#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/platform/base/error.h"

namespace tavo::http {

// An ordered list of HTTP header fields; names compare without regard to ASCII case.
class HttpHeaders {
 public:
  using Entry = std::pair<std::string, std::string>;

  // Appends one field (a name may repeat, as Set-Cookie does).
  void add(std::string name, std::string value);
  // Replaces every field of that name with one field.
  void set(std::string name, std::string value);
  void remove(std::string_view name);

  bool has(std::string_view name) const;
  // The first value of the name, or an empty text.
  std::string get(std::string_view name) const;
  // Every value of the name, in order.
  std::vector<std::string> values(std::string_view name) const;

  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

  // A name is an RFC 9110 token.
  static bool validName(std::string_view name);
  // A value holds no control character but horizontal tab (so no CR, LF or NUL).
  static bool validValue(std::string_view value);
  // An error for the first field that could not be sent as it stands; empty when all are fine.
  Error validate() const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace tavo::http
