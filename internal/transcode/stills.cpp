#include "internal/transcode/stills.h"

#include <algorithm>
#include <filesystem>

#include "internal/platform/base/file_io.h"
#include "internal/transcode/filters.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/number_text.h"
#include "internal/transcode/tool_run.h"

namespace tavo::transcode {
namespace {

// Bytes of ffmpeg's last output kept in the error of a failed sheet or cover.
constexpr std::size_t kSheetTail = 400;
constexpr std::size_t kCoverTail = 300;

// At most 640 pixels wide, in the source's shape. Pixels that are not square are made square at
// the display size: a picture reader ignores the pixel shape a JPEG names.
std::string squareCoverScale(const Probe& probe) {
  if (probe.squarePixels()) return "scale='min(640,iw)':-2";
  const int64_t dw = probe.displayWidth(), dh = probe.displayHeight();
  const int64_t w = std::min<int64_t>(640, dw);
  const int64_t h =
      std::max<int64_t>(2, even(static_cast<double>(w) * static_cast<double>(dh) / static_cast<double>(dw)));
  return "scale=" + std::to_string(w) + ":" + std::to_string(h) + ",setsar=1";
}

// An interlaced picture is deinterlaced first, as in the renditions.
std::string coverScale(const Probe& probe) {
  if (probe.Interlaced) return std::string(kDeinterlace) + "," + squareCoverScale(probe);
  return squareCoverScale(probe);
}

Error coverAt(const Context::Ptr& ctx, const std::string& source, const std::string& coverPath, double at,
              const config::Transcode& settings, const Probe& probe) {
  process::Command cmd;
  cmd.program = settings.FFmpeg;
  cmd.mergeStderr = true;
  cmd.outputLimit = 64 << 10;
  cmd.args = localInput(toolPath(source));
  cmd.args.insert(cmd.args.begin(), {"-hide_banner", "-nostdin", "-y", "-ss", formatFixed(at, 2)});
  if (probe.VideoIndex >= 0) cmd.args.insert(cmd.args.end(), {"-map", probe.videoMap()});
  // A "%" in the folder would make the image muxer read the path as a pattern: run beside the file.
  const std::filesystem::path cover(toolPath(coverPath));
  cmd.dir = cover.parent_path().string();
  // Written under a passing name: a run stopped mid-write or a full disk never leaves a cut
  // picture under the final name, which a later run would take as done.
  std::filesystem::path part = cover;
  part.replace_extension(".part" + cover.extension().string());
  cmd.args.insert(cmd.args.end(),
                  {"-frames:v", "1", "-vf", coverScale(probe), "-q:v", "3", "./" + part.filename().string()});
  auto outcome = ToolRun{"截图失败", "截图失败", kCoverTail}(ctx, cmd);
  std::error_code ec;
  if (outcome.ok()) {
    std::filesystem::rename(part, cover, ec);
    if (!ec) return {};
  }
  std::filesystem::remove(part, ec);
  return outcome.ok() ? Error("截图失败: " + ec.message()) : outcome.error();
}

}  // namespace

Error ThumbsOnly(const Context::Ptr& ctx, const std::string& source, const std::string& outDir,
                 const Probe& probe, const Thumbs& thumbs, const config::Transcode& settings) {
  const std::string dir = toolPath(outDir) + "/thumbs";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  if (Error err = makeFolder(dir)) return err;
  std::string vf = thumbs.filter(probe);
  if (probe.HDR) {
    auto [chain, toneMaps] = hdrToSDR(settings.FFmpeg);
    if (toneMaps) vf = chain + "," + vf;
  }
  if (probe.Interlaced) vf = std::string(kDeinterlace) + "," + vf;
  process::Command cmd;
  cmd.program = settings.FFmpeg;
  cmd.mergeStderr = true;
  cmd.outputLimit = 64 << 10;
  // Run in the output folder: the sheet pattern must be the only "%" template.
  cmd.dir = toolPath(outDir);
  cmd.args = localInput(toolPath(source));
  cmd.args.insert(cmd.args.begin(), {"-hide_banner", "-nostdin", "-y"});
  cmd.args.insert(cmd.args.end(), {"-map", probe.videoMap(), "-vf", vf, "-c:v", "mjpeg", "-q:v", "5",
                                   "-start_number", "0", "-f", "image2", "./thumbs/%03d.jpg"});
  auto outcome = ToolRun{"生成预览图失败", "生成预览图失败", kSheetTail}(ctx, cmd);
  return outcome.ok() ? Error() : outcome.error();
}

Error Cover(const Context::Ptr& ctx, const std::string& source, const std::string& coverPath, double duration,
            const config::Transcode& settings, const Probe& probe) {
  const double at = duration > 0 && duration < 10 ? duration / 3 : 5;
  // A moment with no frame to decode after it (a picture shorter than its sound, a cut end)
  // gives no picture: the start always has one.
  Error taken = coverAt(ctx, source, coverPath, at, settings, probe);
  if (taken && !(ctx && ctx->done())) taken = coverAt(ctx, source, coverPath, 0, settings, probe);
  return taken;
}

}  // namespace tavo::transcode
