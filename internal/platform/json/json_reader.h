#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "internal/platform/base/result.h"

namespace tavo::json {

inline constexpr std::size_t kMaxInputBytes = std::size_t{64} << 20;
inline constexpr int kMaxDepth = 10000;

// Reads one JSON text into a tree without ever throwing. Forgiving where other writers are
// sloppy: invalid UTF-8 bytes and unpaired \u surrogate escapes become U+FFFD, and a duplicate
// key keeps its last value. Refused: a syntax error, a text longer than maxBytes, nesting deeper
// than kMaxDepth, a number outside the range of a double.
// ordered_json keeps the keys in the order of the text (the record reader relies on that).
template <class Json = nlohmann::ordered_json>
Result<Json> parse(std::string_view text, std::size_t maxBytes = kMaxInputBytes);

extern template Result<nlohmann::json> parse(std::string_view, std::size_t);
extern template Result<nlohmann::ordered_json> parse(std::string_view, std::size_t);

}  // namespace tavo::json
