#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tavo::http {

// Escapes text for a URL query as Go's url.QueryEscape does: a space becomes "+", other bytes
// outside A-Z a-z 0-9 - _ . ~ become upper-case %XX.
std::string queryEscape(std::string_view text);

// key=value pairs joined by "&", keys in ascending byte order, both query-escaped (Go's Values.Encode).
std::string formEncode(const std::map<std::string, std::string>& values);

}  // namespace tavo::http
