/*
 * Gives the transcode benches their shared steps: timing from a steady clock, running ffmpeg in a
 * folder, making a synthetic clip, and building the encoder's own one-pass command for a clip.
 * bareEncode probes the clip and plans renditions and sprites from the probe and the settings. It
 * then asks HLSCommand for its arguments and lays out the folders and key files the command
 * expects, so the bench can run it through runFFmpeg.
 */
#include "bench/transcode/bare_encode.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "internal/platform/process/run.h"
#include "internal/transcode/filters.h"
#include "internal/transcode/hls_command.h"
#include "internal/transcode/plan.h"
#include "internal/transcode/probe.h"

namespace tavo::bench {

double secondsSince(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

bool runFFmpeg(const std::string& ffmpeg, std::vector<std::string> args, const std::string& dir) {
  process::Command cmd;
  cmd.program = ffmpeg;
  cmd.args = std::move(args);
  cmd.dir = dir;
  auto out = process::run(nullptr, cmd);
  // errorTail is printed when ffmpeg ran and failed; when it could not be run at all, the error
  // from run itself is printed.
  if (!out || !out->status.success()) {
    std::fprintf(stderr, "ffmpeg failed: %s\n", out ? out->errorTail.c_str() : out.error().message().c_str());
    return false;
  }
  return true;
}

bool makeClip(const std::string& ffmpeg, const std::string& path, const std::string& size, int seconds,
              const std::string& bitrate) {
  const std::string len = std::to_string(seconds);
  // A 30 fps test pattern and a sine tone from lavfi, encoded with the ultrafast preset at the
  // given bitrate.
  return runFFmpeg(ffmpeg, {"-v",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "testsrc2=size=" + size + ":rate=30:duration=" + len,
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=duration=" + len,
                            "-c:v",
                            "libx264",
                            "-preset",
                            "ultrafast",
                            "-b:v",
                            bitrate,
                            "-c:a",
                            "aac",
                            path});
}

std::optional<BareEncode> bareEncode(const std::string& clip, const std::string& outDir,
                                     const config::Transcode& settings) {
  auto probe = transcode::ProbeFile(nullptr, settings.FFprobe, clip);
  if (!probe) {
    std::fprintf(stderr, "%s\n", probe.error().message().c_str());
    return std::nullopt;
  }
  transcode::HLSCommand cmd;
  cmd.Input = clip;
  cmd.OutDir = outDir;
  cmd.Media = *probe;
  cmd.Plan = transcode::Plan(*probe, false, settings);
  cmd.Sprites = transcode::PlanThumbs(*probe);
  cmd.Settings = settings;
  auto args = cmd.args();
  if (!args) return std::nullopt;
  // The thumbnail folder and one folder per planned rendition are made before ffmpeg runs, since
  // the command writes into them.
  std::filesystem::create_directories(cmd.thumbsDir());
  for (const auto& o : cmd.Plan) std::filesystem::create_directories(cmd.folder(o));
  // A 16-byte key file and an HLS key info file are put at the paths the command uses; the key
  // info file's first line is the key URI and its second the key file path.
  std::ofstream(cmd.keyPath(), std::ios::binary) << "0123456789abcdef";
  std::ofstream(cmd.keyInfoPath()) << "key\n" << cmd.keyPath() << "\n";
  return BareEncode{*args, outDir};
}

}  // namespace tavo::bench
