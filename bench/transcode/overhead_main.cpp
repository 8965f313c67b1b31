// The whole encode (one ffmpeg run, encryption, package walk) against the bare ffmpeg command it
// runs, on the same clip in the same process. Usage: transcode-overhead-bench [seconds] [--hevc]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/transcode/bare_encode.h"
#include "internal/platform/process/find_executable.h"
#include "internal/transcode/encode.h"

using namespace tavo;
using bench::Clock;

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
  if (!bench::makeClip(ffmpeg, clip, "1920x1080", length, "8M")) return 1;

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
  auto bare = bench::bareEncode(clip, (root / "bare").string(), t);
  if (!bare) return 1;

  // Bare, ours, bare again: a busy machine shows as a gap between the two bare runs.
  auto start = Clock::now();
  if (!bench::runFFmpeg(ffmpeg, bare->Args, bare->Dir)) return 1;
  const double bare1 = bench::secondsSince(start);

  start = Clock::now();
  auto r = transcode::Encode(
      nullptr, clip, (root / "ours").string(), [](double) {}, opt);
  const double ours = bench::secondsSince(start);
  if (!r) return std::fprintf(stderr, "encode failed: %s\n", r.error().message().c_str()), 1;

  start = Clock::now();
  if (!bench::runFFmpeg(ffmpeg, bare->Args, bare->Dir)) return 1;
  const double bare2 = bench::secondsSince(start);
  const double bareMean = (bare1 + bare2) / 2;

  std::printf("renditions %zu, files %zu, bytes %lld\n", r->Variants.size(), r->Files.size(),
              static_cast<long long>(r->StorageBytes));
  std::printf("bare ffmpeg  %.2f s and %.2f s\nfull encode  %.2f s\nratio        %.3f (target <= 1.05)\n",
              bare1, bare2, ours, ours / bareMean);
  std::filesystem::remove_all(root);
  return 0;
}
