#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "internal/platform/base/result.h"
#include "internal/platform/json/json_writer.h"
#include "internal/platform/json/record.h"

namespace tavo::json {

template <class T>
nlohmann::ordered_json toJson(const T& value);

// Builds a JSON object from a record: its fields in declaration order, text maps in ascending
// byte order of their keys.
class RecordWriter {
 public:
  explicit RecordWriter(nlohmann::ordered_json& object) : object_(object) {}

  template <class T>
  void operator()(std::string_view key, const T& field, int flags = 0) {
    if ((flags & kOmitEmpty) && isEmpty(field)) return;
    object_[std::string(key)] = toJson(field);
  }

  template <class T>
  static bool isEmpty(const T& v) {
    if constexpr (IsOptional<T>::value) {
      return !v.has_value();
    } else if constexpr (Tree<T>) {
      return v.is_null();
    } else if constexpr (std::is_same_v<T, bool>) {
      return !v;
    } else if constexpr (std::is_arithmetic_v<T>) {
      return v == 0;
    } else if constexpr (std::is_same_v<T, std::string> || IsVector<T>::value || IsTextMap<T>::value) {
      return v.empty();
    } else {
      return false;  // a record is never empty
    }
  }

 private:
  nlohmann::ordered_json& object_;
};

// The tree of any value the record reader can read.
template <class T>
nlohmann::ordered_json toJson(const T& value) {
  using J = nlohmann::ordered_json;
  if constexpr (IsOptional<T>::value) {
    return value ? toJson(*value) : J(nullptr);
  } else if constexpr (Tree<T>) {
    return J(value);
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
    return J(value);
  } else if constexpr (IsVector<T>::value) {
    J out = J::array();
    for (const auto& e : value) out.push_back(toJson(e));
    return out;
  } else if constexpr (IsTextMap<T>::value) {
    J out = J::object();
    for (const auto& [k, e] : value) out[k] = toJson(e);
    return out;
  } else if constexpr (Record<T>) {
    J out = J::object();
    RecordWriter writer(out);
    // The field list is shared with the reader and so is not const; the writer only reads.
    const_cast<T&>(value).fields(writer);
    return out;
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be written as JSON");
  }
}

// The compact JSON text of a record or value.
template <class T>
Result<std::string> encodeRecord(const T& value) {
  return encode(toJson(value));
}

}  // namespace tavo::json
