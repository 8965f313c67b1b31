#pragma once

#include <string>
#include <string_view>

namespace tavo::encoder {

// Percent-escapes every byte but A-Z a-z 0-9 - _ . ~ (and "/" when keepSlash), so outside text
// stays inside the URL path segment(s) it is put in.
inline std::string pathEscape(std::string_view text, bool keepSlash = false) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.' || c == '~' || (keepSlash && c == '/');
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace tavo::encoder
