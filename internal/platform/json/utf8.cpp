#include "internal/platform/json/utf8.h"

namespace tavo {
namespace {

bool inRange(std::string_view s, std::size_t i, unsigned char lo, unsigned char hi) {
  if (i >= s.size()) return false;
  auto c = static_cast<unsigned char>(s[i]);
  return c >= lo && c <= hi;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  // The second byte's range depends on the lead byte: that is what rules out overlong
  // forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
  unsigned char lo = 0x80, hi = 0xBF;
  std::size_t len;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (!inRange(s, i + 1, lo, hi)) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if (!inRange(s, i + k, 0x80, 0xBF)) return 0;
  return len;
}

std::size_t appendUtf8Char(std::string& out, std::string_view s, std::size_t i) {
  std::size_t n = utf8SequenceLength(s, i);
  if (n == 0) {
    out += "\xEF\xBF\xBD";
    return 1;
  }
  out.append(s, i, n);
  return n;
}

std::string sanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) i += appendUtf8Char(out, s, i);
  return out;
}

}  // namespace tavo
