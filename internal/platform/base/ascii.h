#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo {

// ASCII-only case and space helpers. std::tolower and std::isspace follow the C locale, but
// schemes, host names, header names, extensions and ffmpeg's tokens must fold the same way in
// every locale; bytes outside ASCII (UTF-8 included) are left as they are.

constexpr char toLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string toLowerAscii(std::string_view s);

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);
bool startsWithIgnoreAsciiCase(std::string_view s, std::string_view prefix);
bool endsWithIgnoreAsciiCase(std::string_view s, std::string_view suffix);
// The first position of `needle` in `hay` ignoring ASCII case, or npos.
std::size_t findIgnoreAsciiCase(std::string_view hay, std::string_view needle);

// Space, tab, line feed, carriage return, vertical tab and form feed.
constexpr bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// `s` without ASCII white space at either end.
std::string_view trimAsciiSpace(std::string_view s);

}  // namespace tavo
