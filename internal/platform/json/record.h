#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavo::json {

// Field options for a record's field list.
enum FieldFlag : int {
  kOmitEmpty = 1,  // written only when not false, 0, "", empty or absent; reading ignores it
};

// A record lists its fields once, in declaration order, and both the reader and the writer
// walk that list:
//   struct Rendition {
//     std::string name;
//     int64_t height = 0;
//     template <class F> void fields(F& f) { f("name", name); f("height", height); }
//   };
struct FieldProbe {
  template <class T>
  void operator()(std::string_view, T&, int = 0) {}
};

template <class T>
concept Record = requires(T& t, FieldProbe& f) {
  t.fields(f);
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsTextMap : std::false_type {};
template <class T>
struct IsTextMap<std::map<std::string, T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A field may also hold an untyped tree of either kind, taken over as it is.
template <class T>
concept Tree = std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>;

}  // namespace tavo::json
