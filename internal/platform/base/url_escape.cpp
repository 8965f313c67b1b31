/*
 * All three escapers share one byte loop. It copies unreserved bytes, keeps slashes when asked,
 * turns spaces into + when asked, and writes every other byte as %XX. formEncode joins the escaped
 * pairs in the map's key order.
 */
#include "internal/platform/base/url_escape.h"

namespace tavo {
namespace {

constexpr bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

std::string escapeUrlText(std::string_view text, bool spaceAsPlus, bool keepSlash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Bytes are read as unsigned so each high byte indexes the table by nibble; e.g. 0xE4 gives %E4
  // and 0x00 gives %00.
  for (unsigned char c : text) {
    if (unreserved(c) || (keepSlash && c == '/')) {
      out += static_cast<char>(c);
    } else if (spaceAsPlus && c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string queryEscape(std::string_view text) {
  return escapeUrlText(text, true, false);
}

std::string pathEscape(std::string_view text, bool keepSlash) {
  return escapeUrlText(text, false, keepSlash);
}

std::string formEncode(const std::map<std::string, std::string>& values) {
  std::string out;
  for (const auto& [key, value] : values) {
    if (!out.empty()) out += '&';
    out += queryEscape(key) + "=" + queryEscape(value);
  }
  return out;
}

}  // namespace tavo
