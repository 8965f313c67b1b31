/*
 * Decodes UTF-8 one character at a time and classifies it, so that Unicode white space can be cut
 * from both ends of a string without copying. trimUnicodeSpace walks forward with decodeUtf8 and
 * isUnicodeSpace, then backward from each character's first byte.
 */
#include "internal/app/unicode_text.h"

#include "internal/platform/json/utf8.h"

namespace tavo::app {

bool isUnicodeSpace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The masks drop each lead byte's length bits and each continuation byte's "10" prefix: "中" (E4 B8
// AD) gives 0x4000 | 0xE00 | 0x2D = 0x4E2D. Any length other than 1 to 4 gives U+FFFD.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& c) {
  std::size_t n = utf8SequenceLength(s, i);
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  switch (n) {
    case 1:
      c = b(0);
      return 1;
    case 2:
      c = (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F);
      return 2;
    case 3:
      c = (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      return 3;
    case 4:
      c = (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) | (char32_t(b(2) & 0x3F) << 6) |
          (b(3) & 0x3F);
      return 4;
    default:
      c = 0xFFFD;
      return 1;
  }
}

std::string_view trimUnicodeSpace(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    char32_t c;
    std::size_t n = decodeUtf8(s, start, c);
    if (!isUnicodeSpace(c)) break;
    start += n;
  }
  std::size_t end = s.size();
  while (end > start) {
    // Step back to the start of the last character.
    std::size_t k = end - 1;
    while (k > start && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80 && end - k < 4) --k;
    char32_t c;
    std::size_t n = decodeUtf8(s, k, c);
    // A sequence that does not end exactly at end counts as one U+FFFD byte, which is not space,
    // so trimming stops there.
    if (k + n != end) {
      k = end - 1;
      c = 0xFFFD;
    }
    if (!isUnicodeSpace(c)) break;
    end = k;
  }
  return s.substr(start, end - start);
}

}  // namespace tavo::app
