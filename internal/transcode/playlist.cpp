/*
 * Reads HLS playlist text: playlistLines splits it into trimmed lines, which the other functions
 * walk for segment names, EXTINF durations, key IVs and discontinuities. Bandwidth also stats each
 * segment file.
 */
#include "internal/transcode/playlist.h"

#include <sys/stat.h>

#include <algorithm>

#include "internal/platform/base/ascii.h"
#include "internal/transcode/content_key.h"
#include "internal/transcode/number_text.h"

namespace tavo::transcode {
namespace {

// The IV of a key line, when it carries one.
std::optional<std::array<unsigned char, 16>> keyLineIV(std::string_view line) {
  const auto at = line.find("IV=0x");
  const auto atUpper = line.find("IV=0X");
  const auto pos = at != std::string_view::npos ? at : atUpper;
  if (pos == std::string_view::npos) return std::nullopt;
  std::string_view hex = line.substr(pos + 5);
  // The digits end at the first non-hex character, such as a comma before the next attribute.
  hex = hex.substr(0, hex.find_first_not_of("0123456789abcdefABCDEF"));
  // IV=0x1 is padded to 31 zeros and a 1, so only the last byte is 1.
  if (hex.empty() || hex.size() > 32) return std::nullopt;
  // A short value is a number: it fills the IV from the right.
  auto bytes = hexDecode(std::string(32 - hex.size(), '0') + std::string(hex));
  if (!bytes) return std::nullopt;
  std::array<unsigned char, 16> iv{};
  std::copy(bytes->begin(), bytes->end(), iv.begin());
  return iv;
}

}  // namespace

double extinfSeconds(std::string_view line) {
  // The line must start with "#EXTINF:", whose eight characters are dropped.
  line.remove_prefix(8);
  const double d = parseFloat(trimAsciiSpace(line.substr(0, line.find(',')))).value_or(0);
  // NaN (unequal to itself) and magnitudes of 1e12 or more read as 0; "#EXTINF:6.006," gives
  // 6.006.
  return d == d && d < 1e12 && d > -1e12 ? d : 0;
}

std::vector<std::string_view> playlistLines(std::string_view playlist) {
  std::vector<std::string_view> lines;
  while (!playlist.empty()) {
    const auto nl = playlist.find('\n');
    lines.push_back(trimAsciiSpace(playlist.substr(0, nl)));
    if (nl == std::string_view::npos) break;
    playlist.remove_prefix(nl + 1);
  }
  return lines;
}

std::vector<std::string> Segments(std::string_view playlist) {
  std::vector<std::string> names;
  for (auto line : playlistLines(playlist))
    if (!line.empty() && line.front() != '#') names.emplace_back(line);
  return names;
}

Rates Bandwidth(const std::string& folder, std::string_view playlist) {
  Rates r;
  double d = 0, seconds = 0, peak = 0;
  for (auto line : playlistLines(playlist)) {
    if (line.starts_with("#EXTINF:")) {
      d = extinfSeconds(line);
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    struct stat st {};
    // A segment missing from the folder adds neither bytes nor seconds.
    if (::stat((folder + "/" + std::string(line)).c_str(), &st) != 0) continue;
    const auto size = static_cast<int64_t>(st.st_size);
    r.Bytes += size;
    seconds += d;
    // Segments under a second cannot set the peak, so a short tail does not inflate it; 3,000,000
    // bytes over 6 s give 4,000,000 bit/s.
    if (d >= 1) {
      const double rate = 8.0 * static_cast<double>(size) / d;
      if (rate > peak) peak = rate;
    }
  }
  r.Average = seconds > 0 ? toInt64(static_cast<double>(r.Bytes) * 8 / seconds) : 0;
  r.Peak = toInt64(peak);
  if (r.Peak < r.Average) r.Peak = r.Average;
  return r;
}

double playlistSeconds(std::string_view playlist) {
  double total = 0;
  for (auto line : playlistLines(playlist))
    if (line.starts_with("#EXTINF:")) total += extinfSeconds(line);
  return total;
}

std::optional<std::array<unsigned char, 16>> firstKeyIV(std::string_view playlist) {
  for (auto line : playlistLines(playlist))
    if (line.starts_with("#EXT-X-KEY:")) return keyLineIV(line);
  return std::nullopt;
}

std::vector<SegmentLine> segmentLines(std::string_view playlist) {
  std::vector<SegmentLine> segments;
  std::optional<std::array<unsigned char, 16>> iv;
  bool discontinuity = false;
  for (auto line : playlistLines(playlist)) {
    if (line.starts_with("#EXT-X-KEY:")) {
      // A key line without an IV clears the one in force; an IV carries over to later segments
      // until the next key line.
      iv = keyLineIV(line);
    } else if (line == "#EXT-X-DISCONTINUITY") {
      discontinuity = true;
    } else if (!line.empty() && line.front() != '#') {
      segments.push_back({std::string(line), iv, discontinuity});
      discontinuity = false;
    }
  }
  return segments;
}

}  // namespace tavo::transcode
