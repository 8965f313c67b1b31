#pragma once

#include <string>
#include <string_view>

namespace tavo::app {

// The white space of Unicode (the set pasted texts are split and trimmed at).
bool isUnicodeSpace(char32_t c);

// Decodes the character at s[i] into c and returns its length; a byte that starts no valid
// sequence gives U+FFFD and length 1.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& c);

// The text without Unicode white space at either end.
std::string_view trimUnicodeSpace(std::string_view s);

}  // namespace tavo::app
