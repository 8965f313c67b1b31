/*
 * Joins yt-dlp's separate video and audio parts. Each part is probed: the first with a picture
 * becomes the video, and the first other part becomes the audio. ffmpeg stream-copies both into a
 * temporary name in Dir, trying mp4 and then mkv. The result is renamed to ytdl.<ext>, and the
 * parts are removed only after that rename succeeds.
 */
#include "internal/encoder/fetch/part_join.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "internal/encoder/fetch/check_video.h"
#include "internal/encoder/fetch/fetch_child.h"
#include "internal/platform/base/errno_error.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/probe.h"
#include "internal/transcode/tool_run.h"

namespace tavo::encoder {
namespace {

namespace fs = std::filesystem;

// A part is "ytdl.f" followed by more text and a later dot: "ytdl.f137.mp4" qualifies, while
// "ytdl.f137" and "ytdl.mp4" do not.
constexpr std::string_view kPartPrefix = "ytdl.f";
// The join is written under a name that no listing of "ytdl.*" takes for a finished download.
constexpr const char* kJoining = "ytdl-joining";

struct Part {
  std::string path;
  transcode::Probe probe;
};

void removeAll(const std::vector<std::string>& paths) {
  for (const auto& p : paths) std::remove(p.c_str());
}

// One stream copy of the video part's video and the audio part's audio into `out`.
Error join(const Context::Ptr& ctx, const FetchOptions& o, const Part& video, const std::string& audio,
           const std::string& out, bool mp4) {
  process::Command cmd = fetchChild(o, o.FFmpeg);
  cmd.args = {"-hide_banner", "-nostdin", "-v", "error", "-y"};
  // The video is input 0 and the audio input 1, which is why the audio map is "1:a:0", the first
  // sound stream of the second input.
  for (const std::string& input : {video.path, audio}) {
    auto in = transcode::localInput(transcode::toolPath(input));
    cmd.args.insert(cmd.args.end(), in.begin(), in.end());
  }
  cmd.args.insert(cmd.args.end(), {"-map", video.probe.videoMap(), "-map", "1:a:0", "-c", "copy"});
  if (mp4) cmd.args.insert(cmd.args.end(), {"-movflags", "+faststart"});
  cmd.args.push_back(out);
  const transcode::ToolRun run{"合并音视频失败", "合并音视频失败"};
  auto outcome = run(ctx, cmd);
  if (!outcome) return outcome.error();
  std::error_code ec;
  // A zero size or a failed stat of the result counts as a failed join.
  if (fs::file_size(out, ec) == 0 || ec) return Error("合并音视频失败: 结果为空");
  return {};
}

}  // namespace

bool isPartName(std::string_view name) {
  return name.starts_with(kPartPrefix) && name.find('.', kPartPrefix.size()) != std::string_view::npos;
}

Result<std::string> joinParts(const Context::Ptr& ctx, const FetchOptions& o,
                              const std::vector<std::string>& parts) {
  std::optional<Part> video;
  std::string audio;
  Error noVideo;
  for (const std::string& path : parts) {
    auto probed = transcode::ProbeFile(ctx, o.FFprobe, path);
    if (ctx->done()) return ctx->err();
    // Any probe error other than the missing-video one stops the whole join as not a video.
    if (!probed.ok() && probed.error().message() != transcode::kNoVideoStream)
      return notAVideo(probed.error());
    // Only the first part with a picture is the video; a later one with a picture falls through
    // and can be taken as the audio.
    if (probed.ok() && !video) {
      video = Part{path, std::move(*probed)};
      continue;
    }
    // A part without a picture is the sound; whether it holds any shows in the join.
    if (!probed.ok() && !noVideo) noVideo = probed.error();
    // Only the first such part is kept as the audio; any further parts are left out of the join.
    if (audio.empty()) audio = path;
  }
  if (!video) return notAVideo(noVideo);
  // A single video part is returned as it is, and nothing is removed.
  if (audio.empty()) return video->path;

  const fs::path dir(o.Dir);
  Error failed;
  // When the mp4 join fails the mkv one is tried, and `failed` keeps the last error for the
  // return.
  for (const char* ext : {".mp4", ".mkv"}) {
    const std::string out = (dir / (std::string(kJoining) + ext)).string();
    failed = join(ctx, o, *video, audio, out, std::string_view(ext) == ".mp4");
    if (!failed) {
      const std::string done = (dir / (std::string("ytdl") + ext)).string();
      std::error_code ec;
      fs::rename(out, done, ec);
      // On a failed rename the error is returned and the parts are kept.
      if (ec) return errnoError(ec.value(), "合并音视频失败", done);
      removeAll(parts);
      return done;
    }
    // The partial output is removed before the next container is tried; a cancelled job then stops
    // instead of trying mkv.
    std::remove(out.c_str());
    if (ctx->done()) return ctx->err();
  }
  return failed;
}

}  // namespace tavo::encoder
