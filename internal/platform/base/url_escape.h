#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tavo {

// Percent-escaping of outside text put into a URL, so the server reads back exactly the text that
// was sent and no byte of it can end the part it is put in. A-Z a-z 0-9 - _ . ~ stay as they are;
// every other byte becomes upper-case %XX unless said otherwise.

// For a query: a space becomes "+" (Go's url.QueryEscape).
std::string queryEscape(std::string_view text);

// key=value pairs joined by "&", keys in ascending byte order, both query-escaped (Go's Values.Encode).
std::string formEncode(const std::map<std::string, std::string>& values);

// For a path: a space becomes %20, and "/" stays when `keepSlash` (a path of several segments),
// so the text stays inside the segment(s) it is put in.
std::string pathEscape(std::string_view text, bool keepSlash = false);

}  // namespace tavo
