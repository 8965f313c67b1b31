/*
 * Converts between numbers and text with fixed rules: double to int64 without undefined behaviour,
 * parsing in the manner of strconv.ParseFloat, rounding to even sizes, and number text through
 * std::to_chars, which does not depend on the locale.
 */
#include "internal/transcode/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tavo::transcode {

int64_t toInt64(double x) {
  if (!std::isfinite(x)) return 0;
  // 2^63 is exact as a double while int64's maximum is not, so anything at or above it saturates;
  // -2^63 itself casts exactly.
  constexpr double kTop = 9223372036854775808.0;  // 2^63
  if (x >= kTop) return std::numeric_limits<int64_t>::max();
  if (x < -kTop) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

std::optional<double> parseFloat(std::string_view text) {
  bool negative = false;
  // std::from_chars accepts a minus but not a plus, so the sign is taken off here and put back at
  // the end.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
    // from_chars refuses a second sign, as ParseFloat does.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (end != text.data() + text.size()) return std::nullopt;
  // Overflow and underflow both give out_of_range; strtod then yields HUGE_VAL or a tiny value, so
  // "-1e400" ends as -inf.
  if (ec == std::errc::result_out_of_range) {
    // ParseFloat answers ±Inf for overflow and 0 for underflow.
    v = std::abs(std::strtod(std::string(text).c_str(), nullptr));
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

std::optional<int64_t> parseInt(std::string_view text) {
  // Only one plus is removed: "++1" is refused by the check below, and out-of-range text by
  // from_chars's error.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

double roundHalfAway(double x) {
  return std::round(x);
}

// For example, 5 gives round(2.5) = 3, so 6; 3 gives 4; -3 gives -4.
int64_t even(double x) {
  return 2 * toInt64(roundHalfAway(x / 2));
}

// For example, 7 gives 6, while 1 and any negative value give 2.
int64_t even2(int64_t x) {
  if (x < 2) return 2;
  return x - x % 2;
}

// The mantissa has the shortest digits that read back, not %g's six. The exponent gets at least
// two digits, so 1000000 becomes "1e+06" while 123456 stays fixed.
std::string formatShortG(double x) {
  if (x == 0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string sci(buf, r.ptr);
  const auto e = sci.find('e');
  const int exp = std::stoi(sci.substr(e + 1));
  if (exp < -4 || exp >= 6) {
    std::string mant = sci.substr(0, e);
    std::string digits = std::to_string(exp < 0 ? -exp : exp);
    if (digits.size() < 2) digits = "0" + digits;
    return mant + "e" + (exp < 0 ? "-" : "+") + digits;
  }
  r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string formatFixed(double x, int decimals) {
  // NaN and infinities print as zero, e.g. "0.000" for three decimals.
  if (!std::isfinite(x)) x = 0;
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

std::string formatPlain(double x) {
  if (!std::isfinite(x)) x = 0;
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

}  // namespace tavo::transcode
