// The whole `tavo-encoder run` (probe, encode, register, upload, verify off) against an in-process
// stand-in, next to the bare ffmpeg encode of the same three renditions, with the encoder's peak
// resident memory. Usage: bench_transcode_run [seconds]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>

#include "bench/transcode/bare_encode.h"
#include "internal/platform/process/find_executable.h"
#include "tools/devserver/dev_server.h"

extern char** environ;

using namespace tavo;
using bench::Clock;

namespace {

constexpr std::tuple<const char*, int, const char*> kLadder[] = {
    {"720p", 720, "2800k"}, {"480p", 480, "1200k"}, {"360p", 360, "700k"}};

// VmHWM of a live process in KiB; 0 once it is gone.
long peakKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmHWM:") return in >> value ? value : 0;
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

// Runs the encoder to its end, sampling its high-water mark; false when it fails.
bool runEncoder(const std::vector<std::string>& args, const std::string& session, long& peak) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env{"TAVO_SESSION=" + session};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("TAVO_SESSION=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    peak = std::max(peak, peakKiB(pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int length = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string ffmpeg = process::findExecutable("ffmpeg"), ffprobe = process::findExecutable("ffprobe");
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "tavo-bench-run";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "work");
  const std::string clip = (root / "clip.mp4").string();
  std::printf("making a %d s 1280x720 clip...\n", length);
  if (!bench::makeClip(ffmpeg, clip, "1280x720", length, "5M")) return 1;

  // The stand-in hands the encoder the same settings the bare command is built from.
  config::Transcode t;
  t.FFmpeg = ffmpeg;
  t.FFprobe = ffprobe;
  t.Mode = "encode";
  t.CompressLevel = "balanced";
  t.CRF = 23;
  t.Preset = "veryfast";
  t.HLSTime = 4;
  t.AudioBitrate = "128k";
  t.Thumbs = true;
  nlohmann::ordered_json renditions = nlohmann::ordered_json::array();
  for (auto [name, h, rate] : kLadder) {
    config::Rendition r;
    r.Name = name;
    r.Height = h;
    r.Bitrate = rate;
    t.Renditions.push_back(r);
    renditions.push_back({{"name", name}, {"height", h}, {"bitrate", rate}});
  }
  devserver::DevConfig config;
  config.Accounts.push_back({"bench", "bench-session", "", {"video.upload"}, ""});
  config.StorageDir = (root / "storage").string();
  config.Verify = false;
  config.Settings = devserver::DevConfig::defaultSettings();
  config.Settings["transcode"]["mode"] = "encode";
  config.Settings["transcode"]["renditions"] = renditions;
  config.Settings["watermark"]["enabled"] = false;
  if (devserver::checkDevConfig(config)) return 1;
  devserver::DevServer server(std::move(config));
  if (Error e = server.start()) return std::fprintf(stderr, "%s\n", e.message().c_str()), 1;

  auto bare = bench::bareEncode(clip, (root / "bare").string(), t);
  if (!bare) return 1;

  // Bare, run, bare again: a busy machine shows as a gap between the two bare runs.
  auto start = Clock::now();
  if (!bench::runFFmpeg(ffmpeg, bare->Args, bare->Dir)) return 1;
  const double bare1 = bench::secondsSince(start);

  long peak = 0;
  start = Clock::now();
  bool ok = runEncoder(
      {TAVO_ENCODER_PATH, "run", "-server", server.apiURL(), "-work", (root / "work").string(), clip},
      "bench-session", peak);
  const double run = bench::secondsSince(start);
  if (!ok) return std::fprintf(stderr, "tavo-encoder run failed\n"), 1;

  start = Clock::now();
  if (!bench::runFFmpeg(ffmpeg, bare->Args, bare->Dir)) return 1;
  const double bare2 = bench::secondsSince(start);
  const double bareMean = (bare1 + bare2) / 2;

  std::printf("bare ffmpeg  %.2f s and %.2f s\nwhole run    %.2f s\nrun / encode %.3f (target <= 1.10)\n",
              bare1, bare2, run, run / bareMean);
  std::printf("encoder peak RSS %.1f MiB (target < 64)\n", peak / 1024.0);
  server.stop();
  std::filesystem::remove_all(root);
  return 0;
}
