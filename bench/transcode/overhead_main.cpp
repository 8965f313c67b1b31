// The whole encode (one ffmpeg run, encryption, package walk) against the bare ffmpeg command it
// runs, on the same clip in the same process. Usage: bench_transcode_overhead [seconds] [--hevc]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/encode.h"
#include "internal/transcode/filters.h"
#include "internal/transcode/hls_command.h"
#include "internal/transcode/plan.h"
#include "internal/transcode/probe.h"

using namespace tavo;
using Clock = std::chrono::steady_clock;

namespace {

bool runFFmpeg(const std::string& ffmpeg, std::vector<std::string> args, const std::string& dir = {}) {
  process::Command cmd;
  cmd.program = ffmpeg;
  cmd.args = std::move(args);
  cmd.dir = dir;
  auto out = process::run(nullptr, cmd);
  if (!out || !out->status.success()) {
    std::fprintf(stderr, "ffmpeg failed: %s\n", out ? out->errorTail.c_str() : out.error().message().c_str());
    return false;
  }
  return true;
}

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  int length = 60;
  bool hevc = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hevc") == 0)
      hevc = true;
    else
      length = std::atoi(argv[i]);
  }
  const std::string ffmpeg = process::findExecutable("ffmpeg"), ffprobe = process::findExecutable("ffprobe");
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "tavo-bench-overhead";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  const std::string clip = (root / "clip.mp4").string();
  std::printf("making a %d s 1920x1080 clip...\n", length);
  const std::string len = std::to_string(length);
  if (!runFFmpeg(ffmpeg, {"-v",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc2=size=1920x1080:rate=30:duration=" + len,
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=duration=" + len,
                          "-c:v",
                          "libx264",
                          "-preset",
                          "ultrafast",
                          "-b:v",
                          "8M",
                          "-c:a",
                          "aac",
                          clip}))
    return 1;

  transcode::EncodeOptions opt;
  config::Transcode& t = opt.Transcode;
  t.FFmpeg = ffmpeg;
  t.FFprobe = ffprobe;
  t.Mode = "encode";
  t.CRF = 23;
  t.Preset = "veryfast";
  t.HLSTime = 6;
  t.AudioBitrate = "128k";
  t.HEVC = hevc;
  t.Thumbs = true;
  for (auto [name, h, rate] :
       {std::tuple{"1080p", 1080, "5000k"}, {"720p", 720, "2800k"}, {"480p", 480, "1200k"}}) {
    config::Rendition r;
    r.Name = name;
    r.Height = h;
    r.Bitrate = rate;
    t.Renditions.push_back(r);
  }

  // The bare command: what the encode hands to ffmpeg, with its key files in place.
  auto probe = transcode::ProbeFile(nullptr, ffprobe, clip);
  if (!probe) return std::fprintf(stderr, "%s\n", probe.error().message().c_str()), 1;
  transcode::HLSCommand cmd;
  cmd.Input = clip;
  cmd.OutDir = (root / "bare").string();
  cmd.Media = *probe;
  cmd.Plan = transcode::Plan(*probe, false, t);
  cmd.Sprites = transcode::PlanThumbs(*probe);
  cmd.Settings = t;
  auto args = cmd.args();
  if (!args) return 1;
  std::filesystem::create_directories(cmd.thumbsDir());
  for (const auto& o : cmd.Plan) std::filesystem::create_directories(cmd.folder(o));
  std::FILE* key = std::fopen(cmd.keyPath().c_str(), "wb");
  std::fwrite("0123456789abcdef", 1, 16, key);
  std::fclose(key);
  std::FILE* info = std::fopen(cmd.keyInfoPath().c_str(), "w");
  std::fprintf(info, "key\n%s\n", cmd.keyPath().c_str());
  std::fclose(info);

  // Bare, ours, bare again: a busy machine shows as a gap between the two bare runs.
  auto start = Clock::now();
  if (!runFFmpeg(ffmpeg, *args, cmd.OutDir)) return 1;
  const double bare1 = seconds(start);

  start = Clock::now();
  auto r = transcode::Encode(
      nullptr, clip, (root / "ours").string(), [](double) {}, opt);
  const double ours = seconds(start);
  if (!r) return std::fprintf(stderr, "encode failed: %s\n", r.error().message().c_str()), 1;

  start = Clock::now();
  if (!runFFmpeg(ffmpeg, *args, cmd.OutDir)) return 1;
  const double bare2 = seconds(start);
  const double bare = (bare1 + bare2) / 2;

  std::printf("renditions %zu, files %zu, bytes %lld\n", r->Variants.size(), r->Files.size(),
              static_cast<long long>(r->StorageBytes));
  std::printf("bare ffmpeg  %.2f s and %.2f s\nfull encode  %.2f s\nratio        %.3f (target <= 1.05)\n",
              bare1, bare2, ours, ours / bare);
  std::filesystem::remove_all(root);
  return 0;
}
