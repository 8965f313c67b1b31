/*
 * Measures where the last segment of an encrypted TS rendition really ends and whether its
 * pictures decode whole. describeEnd takes the last entry segmentLines finds and decrypts it to a
 * clear copy beside it, using the segment's listed IV or, lacking one, the IV of its position. It
 * then probes that copy for where its time stamps end while, when asked, an ffmpeg decode reads
 * the same copy on another thread. Both finish before the copy is unlinked; any failure before
 * then returns a default SegmentEnd (End -1, CutPicture false).
 */
#include "internal/transcode/segment_end.h"

#include <unistd.h>

#include <cmath>
#include <future>

#include "internal/platform/base/ascii.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/number_text.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/segment_cipher.h"
#include "internal/transcode/tool_run.h"

namespace tavo::transcode {
namespace {

// Where the file's time stamps end: its start plus its length, as ffprobe reads them.
double endOf(const Context::Ptr& ctx, const std::string& ffprobe, const std::string& file) {
  process::Command cmd;
  cmd.program = ffprobe;
  cmd.args = {"-v", "error", "-show_entries", "format=start_time,duration", "-of", "csv=p=0"};
  const auto input = localInputOptions();
  cmd.args.insert(cmd.args.end(), input.begin(), input.end());
  cmd.args.push_back(toolPath(file));
  cmd.outputLimit = 64 << 10;
  auto out = process::run(ctx, cmd);
  // A run that failed, did not exit cleanly or was cancelled gives -1, the value SegmentEnd uses
  // for unknown.
  if (!out || !out->status.success() || out->cancelled) return -1;
  const std::string_view line = trimAsciiSpace(out->output);
  // csv=p=0 prints "start,duration", so "1.400000,6.000000" gives 7.4; a line with no comma is
  // unknown.
  const auto comma = line.find(',');
  if (comma == std::string_view::npos) return -1;
  const auto start = parseFloat(trimAsciiSpace(line.substr(0, comma)));
  const auto length = parseFloat(trimAsciiSpace(line.substr(comma + 1)));
  // A negative length or a non-finite figure is rejected; a negative start passes.
  if (!start || !length || !std::isfinite(*start) || !std::isfinite(*length) || *length < 0) return -1;
  return *start + *length;
}

bool decodesWhole(const Context::Ptr& ctx, const std::string& ffmpeg, const std::string& file) {
  process::Command cmd;
  cmd.program = ffmpeg;
  cmd.args = {"-nostdin", "-v", "error"};
  const auto input = localInput(toolPath(file));
  cmd.args.insert(cmd.args.end(), input.begin(), input.end());
  // Only the first video stream is decoded, and its frames are discarded: the error log alone is
  // wanted.
  cmd.args.insert(cmd.args.end(), {"-map", "0:v:0", "-f", "null", "-"});
  // Errors come on stderr, so it is merged into the output that showsCutPicture reads.
  cmd.mergeStderr = true;
  cmd.outputLimit = 64 << 10;
  auto out = process::run(ctx, cmd);
  // A run that could not be made says nothing of the picture.
  if (!out || out->cancelled) return true;
  // The exit status is not consulted: a failing decode that prints none of the signs still counts
  // as whole.
  return !showsCutPicture(out->output);
}

}  // namespace

bool showsCutPicture(std::string_view output) {
  // Any one of these case-sensitive substrings, anywhere in the log, marks a picture cut.
  for (std::string_view sign : {"error while decoding MB", "concealing ", "corrupt decoded frame",
                                "Invalid NAL unit size", "slice end not reached"})
    if (output.find(sign) != std::string_view::npos) return true;
  return false;
}

SegmentEnd describeEnd(const Context::Ptr& ctx, const std::string& ffmpeg, const std::string& ffprobe,
                       const std::string& folder, std::string_view playlist, std::string_view key,
                       bool decode) {
  const auto lines = segmentLines(playlist);
  if (lines.empty()) return {};
  const auto& last = lines.back();
  // The last segment sits at 0-based position size-1, so for 5 segments with no IV attribute it
  // decrypts with positionIV(4).
  auto clear = decryptTS(folder + "/" + last.Name, key, last.IV.value_or(positionIV(lines.size() - 1)));
  if (!clear) return {};
  SegmentEnd end;
  std::future<bool> whole;
  // The lambda holds references to ctx, ffmpeg and clear, so it must be joined before they go;
  // get() below always does so when a decode was started.
  if (decode) whole = std::async(std::launch::async, [&] { return decodesWhole(ctx, ffmpeg, *clear); });
  end.End = endOf(ctx, ffprobe, *clear);
  // CutPicture is set only when a decode ran; without `decode` it stays false.
  if (whole.valid()) end.CutPicture = !whole.get();
  ::unlink(clear->c_str());
  return end;
}

}  // namespace tavo::transcode
