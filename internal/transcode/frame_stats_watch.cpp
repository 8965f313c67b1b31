/*
 * Turns ffmpeg's -vstats_file into progress reports. A PollThread calls readNew every 100 ms. Each
 * call reads only the bytes past offset_, splits them into complete lines and reports the largest
 * time= value among lines that belong to the first outputs files.
 */
#include "internal/transcode/frame_stats_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "internal/transcode/number_text.h"

namespace tavo::transcode {
namespace {

// The number after "<key>= " (ffmpeg pads numbers with blanks after the "=").
std::optional<double> field(std::string_view line, std::string_view key) {
  // The key must start the line or follow a space, so "time=" inside "xtime=" is skipped.
  std::size_t at = 0;
  while ((at = line.find(key, at)) != std::string_view::npos) {
    if (at == 0 || line[at - 1] == ' ') break;
    at += key.size();
  }
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(at + key.size());
  std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  rest = rest.substr(start);
  // The value ends at the next space: "time=   0.480 br=..." yields 0.480.
  return parseFloat(rest.substr(0, rest.find(' ')));
}

}  // namespace

std::optional<double> frameStatsSeconds(std::string_view line, std::size_t outputs) {
  const auto out = field(line, "out=");
  const auto seconds = field(line, "time=");
  // The output index must lie in [0, outputs); with 3 outputs, only 0, 1 and 2 pass.
  if (!out || !seconds || *out < 0 || *out >= static_cast<double>(outputs)) return std::nullopt;
  // Zero, negative, NaN and absurdly large times are dropped.
  if (!(*seconds > 0) || *seconds >= 1e12) return std::nullopt;
  return seconds;
}

FrameStatsWatch::FrameStatsWatch(std::string file, std::size_t outputs, std::function<void(double)> onSeconds)
    : file_(std::move(file)),
      outputs_(outputs),
      on_seconds_(std::move(onSeconds)),
      poll_(std::chrono::milliseconds(100), [this] { readNew(); }) {}

void FrameStatsWatch::readNew() {
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::optional<double> latest;
  char buf[64 << 10];
  for (;;) {
    // pread at offset_ reopens the file on each poll without re-reading what was already consumed.
    const ssize_t n = ::pread(fd, buf, sizeof buf, offset_);
    if (n <= 0) break;
    offset_ += n;
    partial_.append(buf, static_cast<std::size_t>(n));
    std::size_t start = 0;
    for (std::size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1)
      if (auto s = frameStatsSeconds(std::string_view(partial_).substr(start, nl - start), outputs_))
        latest = std::max(latest.value_or(0), *s);
    // The incomplete tail stays in partial_ until its newline arrives.
    partial_.erase(0, start);
  }
  ::close(fd);
  if (latest) on_seconds_(*latest);
}

}  // namespace tavo::transcode
