/*
 * Compares, searches, lowers and trims ASCII text without regard to letter case, all built on a
 * per-character toLowerAscii.
 */
#include "internal/platform/base/ascii.h"

#include <algorithm>

namespace tavo {
namespace {

bool sameIgnoringCase(char a, char b) {
  return toLowerAscii(a) == toLowerAscii(b);
}

}  // namespace

std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = toLowerAscii(c);
  return out;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameIgnoringCase);
}

bool startsWithIgnoreAsciiCase(std::string_view s, std::string_view prefix) {
  // A prefix longer than s returns false before substr is reached.
  return s.size() >= prefix.size() && equalsIgnoreAsciiCase(s.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoreAsciiCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && equalsIgnoreAsciiCase(s.substr(s.size() - suffix.size()), suffix);
}

std::size_t findIgnoreAsciiCase(std::string_view hay, std::string_view needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), sameIgnoringCase);
  // An empty needle in an empty haystack makes search return end, so it is mapped to 0; otherwise
  // end means no match.
  if (it == hay.end()) return needle.empty() ? 0 : std::string_view::npos;
  return static_cast<std::size_t>(it - hay.begin());
}

// Returns a view into s without copying, so the caller's buffer must outlive the result.
std::string_view trimAsciiSpace(std::string_view s) {
  while (!s.empty() && isAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace tavo
