/*
 * Reads, scales and compares bitrate texts of the kind ffmpeg takes. rateK turns a text into
 * kbit/s, and the other helpers build on it or on the text's last character as its unit.
 */
#include "internal/transcode/rates.h"

#include "internal/platform/base/ascii.h"
#include "internal/transcode/number_text.h"

namespace tavo::transcode {

int64_t rateK(std::string_view text) {
  const std::string t = toLowerAscii(trimAsciiSpace(text));
  if (t.empty()) return 0;
  if (t.back() == 'k' || t.back() == 'm') {
    auto v = parseFloat(std::string_view(t).substr(0, t.size() - 1));
    if (!v) return 0;
    // A suffixed value is in k or M: "1.5m" gives 1.5 × 1000 = 1500.
    return toInt64(t.back() == 'm' ? *v * 1000 : *v);
  }
  auto v = parseInt(t);
  // A bare number is bit/s, and the division truncates: "800000" gives 800, "1500" gives 1.
  return v ? *v / 1000 : 0;
}

std::string lowAudio(const Output& o, const std::string& audio) {
  const int64_t k = rateK(audio);
  if (o.shortSide() > 540 || (k >= 1 && k <= 96)) return audio;
  return "96k";
}

std::string scaleRate(const std::string& text, double factor) {
  if (text.empty()) return "2000k";
  // The last character is the unit; only an uppercase "M" is turned into k, so "2M" × 0.6 gives
  // 2000 × 0.6 = "1200k".
  std::string unit = text.substr(text.size() - 1);
  int64_t n = parseInt(std::string_view(text).substr(0, text.size() - 1)).value_or(0);
  if (unit == "M") {
    n *= 1000;
    unit = "k";
  }
  // At least 1, so a tiny factor never yields "0k".
  const int64_t scaled = std::max<int64_t>(1, toInt64(static_cast<double>(n) * factor));
  return std::to_string(scaled) + unit;
}

std::string doubleRate(const std::string& text) {
  if (text.empty()) return text;
  auto v = parseFloat(std::string_view(text).substr(0, text.size() - 1));
  // v == v rejects NaN, and the bound keeps huge values out of formatPlain.
  if (!v || !(*v == *v) || *v > 1e15 || *v < -1e15) return text;
  return formatPlain(*v * 2) + text.back();
}

bool withinCap(const Probe& probe, std::string_view bitrate) {
  const int64_t k = rateK(bitrate);
  if (k < 1) return true;
  // An unknown source bitrate (0) never fits a real cap; a 2000k cap admits up to 2,100,000 bit/s.
  return probe.VBitrate > 0 && static_cast<double>(probe.VBitrate) <= static_cast<double>(k) * 1000 * 1.05;
}

}  // namespace tavo::transcode
