/*
 * Asks ffprobe about a file's first video stream or its container and turns the answer into a
 * master playlist codec string or a start time. Both public calls go through probeOutput, which
 * appends the local input options and the file path, and gives nullopt for any failed, unclean or
 * cancelled run. CodecString hands the first output line to codecStringOf, which maps codec,
 * profile and level to the avc1 or hvc1 form and optionally appends an audio entry.
 */
#include "internal/transcode/stream_info.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "internal/platform/base/ascii.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/number_text.h"
#include "internal/transcode/tool_run.h"

namespace tavo::transcode {
namespace {

std::string firstLine(std::string_view text) {
  text = trimAsciiSpace(text);
  // Only the first non-blank line is kept, trimmed: "h264,High,40\n…" gives "h264,High,40".
  return std::string(trimAsciiSpace(text.substr(0, text.find('\n'))));
}

// The trimmed standard output of a successful ffprobe run of file, read as that one file;
// nullopt otherwise.
std::optional<std::string> probeOutput(const Context::Ptr& ctx, const std::string& ffprobe,
                                       std::vector<std::string> args, const std::string& file) {
  process::Command cmd;
  cmd.program = ffprobe;
  cmd.args = std::move(args);
  const auto input = localInputOptions();
  cmd.args.insert(cmd.args.end(), input.begin(), input.end());
  cmd.args.push_back(toolPath(file));
  cmd.outputLimit = 64 << 10;
  auto outcome = process::run(ctx, cmd);
  if (!outcome || !outcome->status.success() || outcome->cancelled) return std::nullopt;
  return std::string(trimAsciiSpace(outcome->output));
}

}  // namespace

std::string codecStringOf(std::string_view line, bool audio) {
  std::vector<std::string> fields;
  std::string_view rest = line;
  for (;;) {
    const auto comma = rest.find(',');
    // Splits on every comma and keeps empty fields, so "h264,,40" still gives three fields.
    fields.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (fields.size() < 3) return {};
  const auto level = parseInt(fields[2]);
  // A missing, unreadable or non-positive level gives an empty string, as does any codec or
  // profile not listed below.
  if (!level || *level <= 0) return {};
  const std::string& codec = fields[0];
  const std::string& profile = fields[1];
  std::string out;
  if (codec == "h264") {
    std::string prefix;
    // The four hex digits are the avc1 profile and constraint bytes for each named profile.
    if (profile == "Constrained Baseline")
      prefix = "42E0";
    else if (profile == "Baseline")
      prefix = "4200";
    else if (profile == "Main")
      prefix = "4D40";
    else if (profile == "High")
      prefix = "6400";
    else
      return {};
    char hex[32];
    // The level is written as two upper-case hex digits: High at level 40 gives avc1.640028, and
    // at 31 gives avc1.64001F.
    std::snprintf(hex, sizeof hex, "%02llX", static_cast<unsigned long long>(*level));
    out = "avc1." + prefix + hex;
  } else if (codec == "hevc") {
    if (profile == "Main")
      out = "hvc1.1.6.L" + std::to_string(*level) + ".B0";
    else if (profile == "Main 10")
      out = "hvc1.2.4.L" + std::to_string(*level) + ".B0";
    else
      return {};
  } else {
    return {};
  }
  // The audio entry is a fixed AAC-LC code, whatever the file's sound is.
  if (audio) out += ",mp4a.40.2";
  return out;
}

std::string CodecString(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& file,
                        bool audio) {
  auto out = probeOutput(ctx, ffprobe,
                         {"-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,profile,level", "-of", "csv=p=0"},
                         file);
  // A failed probe gives an empty string, just as an unknown codec does.
  return out ? codecStringOf(firstLine(*out), audio) : std::string();
}

double StartTime(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& file) {
  auto out = probeOutput(ctx, ffprobe,
                         {"-v", "error", "-show_entries", "format=start_time", "-of", "csv=p=0"}, file);
  if (!out) return -1;
  auto v = parseFloat(*out);
  // An unreadable or non-finite start gives -1.
  return v && std::isfinite(*v) ? *v : -1;
}

}  // namespace tavo::transcode
