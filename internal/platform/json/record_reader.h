#pragma once

#include <concepts>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "internal/platform/base/ascii.h"
#include "internal/platform/base/error.h"
#include "internal/platform/json/json_reader.h"
#include "internal/platform/json/record.h"

namespace tavo::json {

// Texts of the reader's errors; `path` names the value, as in transcode.renditions[2].height.
Error typeError(const std::string& path, std::string_view expected);
Error rangeError(const std::string& path);

// The value under `key` in a JSON object as a record reader finds it: the exact key or, failing
// that, the last one equal to it without regard to ASCII case; null when there is none.
template <class Json>
Json* findField(Json& object, std::string_view key) {
  using Object = std::conditional_t<std::is_const_v<Json>, const typename std::remove_const_t<Json>::object_t,
                                    typename std::remove_const_t<Json>::object_t>;
  Json* folded = nullptr;
  for (auto& [k, v] : object.template get_ref<Object&>()) {
    if (k == key) return &v;
    if (equalsIgnoreAsciiCase(k, key)) folded = &v;
  }
  return folded;
}

// Fills a record from a JSON object: a key matches its field exactly or, failing that, without
// regard to ASCII case (the last such key wins); a missing key leaves its field as it is, and so
// does null, except that it empties a list, a map or an optional; unknown keys are ignored. A value of the
// wrong type, or an integer out of its field's range, is skipped: the field keeps its value, the other fields
// are still read, and the first such error is kept in `first`.
template <class Json>
class RecordReader {
 public:
  RecordReader(const Json& object, std::string path, Error& first)
      : object_(object), path_(std::move(path)), first_(first) {}

  template <class T>
  void operator()(std::string_view key, T& field, int /*flags*/ = 0) {
    if (const Json* v = find(key))
      read(*v, field, path_.empty() ? std::string(key) : path_ + "." + std::string(key), first_);
  }

  // Reads one value of any supported type into `out`.
  template <class T>
  static void read(const Json& v, T& out, const std::string& path, Error& first);

 private:
  const Json* find(std::string_view key) const { return findField(object_, key); }

  static void fail(Error& first, Error e) {
    if (first.ok()) first = std::move(e);
  }

  const Json& object_;
  std::string path_;
  Error& first_;
};

template <class Json>
template <class T>
void RecordReader<Json>::read(const Json& v, T& out, const std::string& path, Error& first) {
  if constexpr (IsOptional<T>::value) {
    if (v.is_null()) {
      out.reset();
      return;
    }
    if (!out) out.emplace();
    read(v, *out, path, first);
  } else if constexpr (Tree<T>) {
    out = T(v);
  } else if (v.is_null()) {
    if constexpr (IsVector<T>::value || IsTextMap<T>::value) out.clear();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) return fail(first, typeError(path, "true 或 false"));
    out = v.template get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return fail(first, typeError(path, "文本"));
    out = v.template get_ref<const std::string&>();
  } else if constexpr (std::integral<T>) {
    // Only integer literals: 3.0 or 1e3 is no integer, as for every strict JSON decoder.
    if (!v.is_number_integer()) return fail(first, typeError(path, "整数"));
    using Lim = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
      auto u = v.template get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(Lim::max())) return fail(first, rangeError(path));
      out = static_cast<T>(u);
    } else {
      auto s = v.template get<std::int64_t>();
      if (!std::in_range<T>(s)) return fail(first, rangeError(path));
      out = static_cast<T>(s);
    }
  } else if constexpr (std::floating_point<T>) {
    if (!v.is_number()) return fail(first, typeError(path, "数字"));
    out = v.template get<T>();
  } else if constexpr (IsVector<T>::value) {
    if (!v.is_array()) return fail(first, typeError(path, "数组"));
    out.clear();
    out.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
      read(v[i], out[i], path + "[" + std::to_string(i) + "]", first);
  } else if constexpr (IsTextMap<T>::value) {
    if (!v.is_object()) return fail(first, typeError(path, "对象"));
    // Entries are added to what the map holds; each starts from a fresh value.
    for (const auto& [k, e] : v.template get_ref<const typename Json::object_t&>()) {
      typename T::mapped_type value{};
      read(e, value, path.empty() ? k : path + "." + k, first);
      out[k] = std::move(value);
    }
  } else if constexpr (Record<T>) {
    if (!v.is_object()) return fail(first, typeError(path, "对象"));
    RecordReader reader(v, path, first);
    out.fields(reader);
  } else {
    static_assert(sizeof(T) == 0, "this field type cannot be read from JSON");
  }
}

// Fills `out` from a tree; returns the first type or range error (see RecordReader).
template <class Json, class T>
Error decode(const Json& tree, T& out) {
  Error first;
  RecordReader<Json>::read(tree, out, "", first);
  return first;
}

// Parses a JSON text and fills `out` from it. A text that does not parse leaves `out` as it was;
// a type error still fills every other field (callers that must refuse the whole text check the
// returned error, callers that keep what they can ignore it).
template <class T>
Error decodeText(std::string_view text, T& out, std::size_t maxBytes = kMaxInputBytes) {
  Result<nlohmann::ordered_json> tree = parse(text, maxBytes);
  if (!tree) return tree.error();
  return decode(*tree, out);
}

}  // namespace tavo::json
