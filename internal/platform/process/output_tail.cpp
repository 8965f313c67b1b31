#include "internal/platform/process/output_tail.h"

#include <array>

#include "internal/platform/process/utf8_cut.h"

namespace tavo::process {
namespace {

// White space beyond ASCII, UTF-8 encoded: U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
};

bool asciiSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Byte length of the white-space character at the front (or back) of `s`, 0 when there is none.
std::size_t spaceAt(std::string_view s, bool front) {
  if (s.empty()) return 0;
  if (asciiSpace(front ? s.front() : s.back())) return 1;
  for (std::string_view w : kWideSpaces)
    if (front ? s.starts_with(w) : s.ends_with(w)) return w.size();
  return 0;
}

}  // namespace

std::string outputTail(std::string_view text, std::size_t limit) {
  while (std::size_t n = spaceAt(text, true)) text.remove_prefix(n);
  while (std::size_t n = spaceAt(text, false)) text.remove_suffix(n);
  if (text.size() <= limit) return std::string(text);
  return "…" + std::string(utf8Start(text.substr(text.size() - limit)));
}

}  // namespace tavo::process
