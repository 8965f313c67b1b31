/*
 * Runs one ffmpeg process for a whole plan. The arguments come from an HLSCommand filled from the
 * parameters. The key, the key-info file and the output folders are written before the tool starts
 * inside the output folder. Progress reaches the caller through one ProgressMeter fed from up to
 * three sources: ffmpeg's out_time_us lines, a watcher of the first output's playlist, and a
 * watcher of the frame statistics file.
 */
#include "internal/transcode/hls_multi.h"

#include <unistd.h>

#include <memory>

#include "internal/platform/base/ascii.h"
#include "internal/platform/base/file_io.h"
#include "internal/transcode/filters.h"
#include "internal/transcode/frame_stats_watch.h"
#include "internal/transcode/hls_command.h"
#include "internal/transcode/number_text.h"
#include "internal/transcode/playlist_watch.h"
#include "internal/transcode/progress_meter.h"
#include "internal/transcode/tool_run.h"

namespace tavo::transcode {
namespace {

// Removes the run's own files (the key files, the frame statistics) however the run ends.
struct RunFiles {
  std::string key, info, stats;
  ~RunFiles() {
    ::unlink(key.c_str());
    ::unlink(info.c_str());
    ::unlink(stats.c_str());
  }
};

}  // namespace

Error HLSMulti(const Context::Ptr& ctx, const std::string& source, const std::string& outDir,
               const Probe& probe, const std::string& key, const std::vector<Output>& plan,
               const std::optional<Watermark>& watermark, const std::optional<Thumbs>& thumbs,
               const Progress& progress, const config::Transcode& settings, int64_t kept,
               const std::vector<double>& starts) {
  HLSCommand cmd;
  cmd.Input = toolPath(source);
  cmd.OutDir = toolPath(outDir);
  cmd.Media = probe;
  cmd.Plan = plan;
  cmd.Overlay = watermark;
  // Sprite sheets are made only by a run that starts from zero, and Starts are passed only to a
  // continued run.
  if (kept == 0) cmd.Sprites = thumbs;
  cmd.Settings = settings;
  cmd.Kept = kept;
  if (kept > 0) cmd.Starts = starts;
  if (probe.HDR) cmd.HDRChain = hdrToSDR(settings.FFmpeg).first;
  const double duration = probe.Duration;
  // Without a duration, a callback or any output there is nothing to report, so ffmpeg is not
  // asked for a statistics file.
  const bool reports = duration > 0 && progress && !plan.empty();
  if (reports) cmd.FrameStats = cmd.frameStatsPath();
  auto args = cmd.args();
  if (!args) return args.error();

  // Built only after the arguments succeed; from here on, every return, including a failed write
  // below, removes the three files.
  RunFiles files{cmd.keyPath(), cmd.keyInfoPath(), cmd.frameStatsPath()};
  // A file left by an interrupted run would read as this run's progress.
  ::unlink(files.stats.c_str());
  if (Error err = writeFile(files.key, key, 0600)) return err;
  // The key-info file gives ffmpeg's hls muxer the key URI "key" to write into the playlists, then
  // the local file it reads the key from.
  if (Error err = writeFile(files.info, "key\n" + files.key + "\n", 0600)) return err;
  for (const auto& o : plan)
    if (Error err = makeFolder(cmd.folder(o))) return err;
  if (cmd.Sprites)
    if (Error err = makeFolder(cmd.thumbsDir())) return err;

  // Seconds already covered by kept segments, e.g. kept 3 at HLSTime 6 gives 18. It is added to
  // the seconds from ffmpeg's progress lines and from the frame statistics, but not to the
  // playlist watcher's.
  const double offset = static_cast<double>(kept) * static_cast<double>(settings.HLSTime);
  ProgressMeter meter(duration > 0 ? progress : Progress());
  std::unique_ptr<PlaylistWatch> watch;
  std::unique_ptr<FrameStatsWatch> frames;
  if (reports) {
    watch = std::make_unique<PlaylistWatch>(cmd.folder(plan.front()) + "/index.m3u8",
                                            [&](double seconds) { meter.report(seconds / duration); });
    frames = std::make_unique<FrameStatsWatch>(
        files.stats, plan.size(), [&](double seconds) { meter.report((offset + seconds) / duration); });
  }

  process::Command run;
  run.program = settings.FFmpeg;
  run.args = std::move(*args);
  run.dir = cmd.OutDir;
  run.errorTailLimit = 64 << 10;
  // Example: out_time_us=12000000 with offset 18 and duration 60 reports (18 + 12) / 60 = 0.5.
  // Lines that are zero, unparsable or absurdly large are skipped.
  run.onLine = [&](std::string_view line) {
    constexpr std::string_view kTag = "out_time_us=";
    if (line.substr(0, kTag.size()) != kTag || duration <= 0) return;
    const double us = parseFloat(trimAsciiSpace(line.substr(kTag.size()))).value_or(0);
    if (us > 0 && us < 1e18) meter.report((offset + us / 1'000'000) / duration);
  };
  auto outcome = ToolRun{"启动 ffmpeg 失败", "ffmpeg 失败", 800}(ctx, run);
  // The watchers are destroyed as soon as ffmpeg has finished, while the meter and duration their
  // callbacks refer to still exist.
  watch.reset();
  frames.reset();
  return outcome.ok() ? Error() : outcome.error();
}

}  // namespace tavo::transcode
