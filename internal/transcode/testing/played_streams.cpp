/*
 * Collects what a player gets from a file: where its decoded video and sound start and end, the
 * overall end, the frame count, and idet's interlace counts. ffprobe's per-frame CSV is read
 * first. Only when it held a video frame does a second run of ffmpeg's idet filter count
 * interlaced and judged frames, and a failure of either run gives nothing.
 */
#include "internal/transcode/testing/played_streams.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/run.h"

namespace tavo::test {
namespace {

// Runs the named tool from PATH; any failure, including a non-zero exit, gives nothing.
std::optional<std::string> run(const std::string& tool, std::vector<std::string> args, bool merge) {
  process::Command cmd;
  cmd.program = process::findExecutable(tool);
  cmd.args = std::move(args);
  cmd.mergeStderr = merge;
  cmd.outputLimit = 8 << 20;
  auto out = process::run(nullptr, cmd);
  if (!out.ok() || !out->status.success()) return std::nullopt;
  return out->output;
}

}  // namespace

std::optional<PlayedStreams> playedStreams(const std::string& path, double idetFrom) {
  // Every frame's and sound packet's time, as decoded.
  auto frames = run("ffprobe",
                    {"-v", "error", "-allowed_extensions", "ALL", "-show_entries",
                     "frame=media_type,pts_time,pkt_duration_time", "-of", "csv=p=0", path},
                    false);
  if (!frames) return std::nullopt;
  PlayedStreams s;
  std::string_view rest = *frames;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    const std::string line(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    // The first field is read as the type, the second as the pts and the third as the length; a
    // line with fewer than two commas is skipped.
    const auto a = line.find(','), b = line.find(',', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    const std::string type = line.substr(0, a);
    char* end = nullptr;
    const double pts = std::strtod(line.c_str() + a + 1, &end);
    // A line whose pts does not parse is skipped; an unparsed length reads as 0, so that frame
    // ends at its pts.
    if (end == line.c_str() + a + 1) continue;
    const double length = std::strtod(line.c_str() + b + 1, nullptr);
    // End covers frames of every type: a last sound packet at 9.98 lasting 0.023 puts it at
    // 10.003.
    s.End = std::max(s.End, pts + length);
    if (type == "video") {
      ++s.Frames;
      // A start of -1 means none seen yet: the first frame sets it, and later frames can only
      // lower it.
      s.VideoStart = s.VideoStart < 0 ? pts : std::min(s.VideoStart, pts);
      s.VideoEnd = std::max(s.VideoEnd, pts + length);
    } else if (type == "audio") {
      s.AudioStart = s.AudioStart < 0 ? pts : std::min(s.AudioStart, pts);
      s.AudioEnd = std::max(s.AudioEnd, pts + length);
    }
  }
  if (s.Frames > 0) {
    std::vector<std::string> args = {"-nostdin", "-v", "info", "-allowed_extensions", "ALL"};
    // With a positive idetFrom, decoding and idet's counts start from that time.
    if (idetFrom > 0) args.insert(args.end(), {"-ss", std::to_string(idetFrom)});
    args.insert(args.end(), {"-i", path, "-map", "0:v:0", "-vf", "idet", "-f", "null", "-"});
    auto idet = run("ffmpeg", std::move(args), true);
    if (!idet) return std::nullopt;
    // "Multi frame detection: TFF:    50 BFF:     0 Progressive:     0 Undetermined:     0"
    const auto at = idet->rfind("Multi frame detection:");
    if (at == std::string::npos) return std::nullopt;
    auto count = [&](const char* tag) {
      const auto t = idet->find(tag, at);
      // A missing tag counts 0; atoi skips the padding spaces before the number.
      return t == std::string::npos ? 0 : std::atoi(idet->c_str() + t + std::string_view(tag).size());
    };
    // TFF and BFF add up to Interlaced; Judged adds the progressive and undetermined counts, so
    // the sample line gives 50 of 50.
    s.Interlaced = count("TFF:") + count("BFF:");
    s.Judged = s.Interlaced + count("Progressive:") + count("Undetermined:");
  }
  return s;
}

}  // namespace tavo::test
