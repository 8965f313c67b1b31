/*
 * Encodes bytes as two lower-case hex digits each, high nibble first.
 */
#include "internal/platform/base/hex.h"

namespace tavo {

void appendLowerHex(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 2);
  // unsigned char keeps bytes of 0x80 and above from going negative, so 0xff indexes 'f' twice.
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
}

std::string lowerHex(std::string_view bytes) {
  std::string out;
  appendLowerHex(out, bytes);
  return out;
}

std::string lowerHex(const unsigned char* data, std::size_t size) {
  return lowerHex(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace tavo
