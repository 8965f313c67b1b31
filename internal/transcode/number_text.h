#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::transcode {

// A double as an integer without undefined behaviour: NaN and infinities give 0, the rest is
// truncated toward zero and saturated at the int64 range.
int64_t toInt64(double x);

// A decimal number as strconv.ParseFloat reads it ("1.5", "+2", "1e3", "inf"); nullopt when it
// is not one. Non-finite results come back as they are: callers pass them through toInt64.
std::optional<double> parseFloat(std::string_view text);
// A whole decimal number with an optional sign; nullopt otherwise or when out of range.
std::optional<int64_t> parseInt(std::string_view text);

// Rounds to the nearest integer, halves away from zero.
double roundHalfAway(double x);
// 2 × round(x / 2).
int64_t even(double x);
// 2 below 2, else x rounded down to an even number.
int64_t even2(int64_t x);

// Shortest %g text: 2, 0.5, 100000, 1e+06 (an exponent from 1e6 on and below 1e-4).
std::string formatShortG(double x);
// Fixed decimals in the C locale: formatFixed(60, 3) is "60.000".
std::string formatFixed(double x, int decimals);
// Shortest plain decimal text: 3, 1.5.
std::string formatPlain(double x);

}  // namespace tavo::transcode
