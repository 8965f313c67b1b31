/*
 * Rewrites a TS rendition's EXTINF durations from the time stamps in its encrypted segments.
 * segmentStarts reads each listed segment's head, decrypts it with its listed IV or its
 * position's, and takes the first picture's time. withMeasuredSpans turns those starts, plus the
 * rendition's start and end, into spans and writes them into the playlist, raising the target
 * duration when a span outgrows it. Starts are indexed in segmentLines order, while spans are
 * matched to URI lines in text order, so both must list the same segments.
 */
#include "internal/transcode/segment_spans.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "internal/platform/base/unique_fd.h"
#include "internal/transcode/number_text.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/segment_cipher.h"
#include "internal/transcode/ts_packets.h"

namespace tavo::transcode {
namespace {

// A segment opens with its tables and its first picture's packet (ffmpeg writes it fourth): well
// within this much of it, and a longer read follows when it is not.
constexpr std::size_t kHead = 16 << 10;

std::optional<std::string> head(const std::string& path, std::size_t size) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  // A file shorter than `size` yields fewer bytes, which startOf takes as the whole segment.
  std::string data(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd.get(), data.data() + got, size - got, static_cast<off_t>(got));
    // An interrupted read is retried at the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

std::optional<double> startOf(const std::string& path, std::string_view key, const IV& iv) {
  // Reads grow 16 KiB, 64 KiB, 256 KiB and so on until a picture is found or the whole file has
  // been read.
  for (std::size_t size = kHead;; size *= 4) {
    auto data = head(path, size);
    if (!data || data->empty()) return std::nullopt;
    // A short read means the file ended, so it is decrypted whole with its padding; a full read
    // may stop mid-block, so only its whole blocks are decrypted.
    const bool whole = data->size() < size;
    auto clear = whole ? decryptWithIV(*data, key, iv) : decryptHead(*data, key, iv);
    if (!clear) return std::nullopt;
    if (auto at = firstPictureSeconds(*clear)) return at;
    // A whole segment with no picture time cannot gain one from a longer read.
    if (whole) return std::nullopt;
  }
}

}  // namespace

std::vector<std::optional<double>> segmentStarts(const std::string& folder, std::string_view playlist,
                                                 std::string_view key) {
  std::vector<std::optional<double>> starts;
  const auto lines = segmentLines(playlist);
  for (std::size_t i = 0; i < lines.size(); ++i)
    starts.push_back(startOf(folder + "/" + lines[i].Name, key, lines[i].IV.value_or(positionIV(i))));
  return starts;
}

std::string withMeasuredSpans(std::string_view playlist, const std::vector<std::optional<double>>& starts,
                              double start, double end) {
  std::vector<std::optional<double>> from = starts;
  if (start >= 0 && !from.empty()) from.front() = start;
  auto span = [&](std::size_t i) -> std::optional<double> {
    // Segment i runs to segment i+1's start and the last to `end`: starts 0, 6.1 and none with end
    // 20 give spans 6.1, none and none. A missing start loses the spans on both sides of it, and a
    // zero or negative span counts as none.
    const std::optional<double> to =
        i + 1 < from.size() ? from[i + 1] : (end >= 0 ? std::optional<double>(end) : std::nullopt);
    if (!from[i] || !to || !(*to > *from[i])) return std::nullopt;
    return *to - *from[i];
  };

  std::vector<std::string> out;
  std::optional<std::size_t> durationLine, targetLine;
  std::size_t segment = 0;
  double longest = 0;
  for (auto line : playlistLines(playlist)) {
    // Remembers where the latest EXTINF sits in `out` so that the URI line after it can rewrite
    // it.
    if (line.starts_with("#EXTINF:")) durationLine = out.size();
    if (line.starts_with("#EXT-X-TARGETDURATION:")) targetLine = out.size();
    out.emplace_back(line);
    // Blank and tag lines stop here; only a URI line counts as a segment.
    if (line.empty() || line.front() == '#') continue;
    // A URI with no EXTINF before it, or past the measured starts, is still counted but left as it
    // is.
    if (durationLine && segment < from.size()) {
      std::string& tag = out[*durationLine];
      if (const auto seconds = span(segment)) {
        const auto comma = tag.find(',');
        // The title after the comma is kept: "#EXTINF:0.300000," with a span of 6.1 becomes
        // "#EXTINF:6.100000,".
        tag = "#EXTINF:" + formatFixed(*seconds, 6) + (comma == std::string::npos ? "," : tag.substr(comma));
      }
      // longest takes every written duration, whether measured or kept from the muxer.
      longest = std::max(longest, extinfSeconds(tag));
    }
    durationLine.reset();
    ++segment;
  }
  if (targetLine) {
    std::string& tag = out[*targetLine];
    // 22 is the length of "#EXT-X-TARGETDURATION:"; an unreadable value counts as 0.
    const auto target = parseInt(std::string_view(tag).substr(22)).value_or(0);
    // Rounded to the nearest second (6.4 needs 6, 6.5 needs 7), and the target only grows, never
    // shrinks.
    const auto needed = static_cast<int64_t>(std::lround(longest));
    if (needed > target) tag = "#EXT-X-TARGETDURATION:" + std::to_string(needed);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  std::string text;
  for (const auto& line : out) text += line + "\n";
  return text;
}

}  // namespace tavo::transcode
