#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavo::http {

// The Unix time of an HTTP date (a Last-Modified value, say) in any of the three forms a
// recipient must read; nullopt for anything else.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

}  // namespace tavo::http
