// The whole `tavo-encoder run` (probe, encode, register, upload, verify off) against an in-process
// stand-in, next to the bare ffmpeg encode of the same three renditions, with the encoder's peak
// resident memory. Usage: transcode-run-bench [seconds] [rounds]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
  const int length = argc > 1 ? std::atoi(argv[1]) : 30;
  const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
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

  // Bare, then run and bare in turns: each run is set against the bare runs on either side, so a
  // machine that grows busier or quieter shows in those two rather than in the ratio.
  auto bareOnce = [&]() -> double {
    auto start = Clock::now();
    return bench::runFFmpeg(ffmpeg, bare->Args, bare->Dir) ? bench::secondsSince(start) : -1;
  };
  double before = bareOnce();
  if (before < 0) return 1;
  long peak = 0;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    // The same file again is a duplicate the stand-in would stop: later rounds insist.
    std::vector<std::string> args{TAVO_ENCODER_PATH, "run",   "-server",
                                  server.apiURL(),   "-work", (root / "work").string()};
    if (round > 0) args.push_back("-force");
    args.push_back(clip);
    if (!runEncoder(args, "bench-session", peak)) return std::fprintf(stderr, "tavo-encoder run failed\n"), 1;
    const double run = bench::secondsSince(start);
    const double after = bareOnce();
    if (after < 0) return 1;
    ratios.push_back(run / ((before + after) / 2));
    std::printf("round %d: bare %.2f s, run %.2f s, bare %.2f s: run / encode %.3f\n", round + 1, before, run,
                after, ratios.back());
    before = after;
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("run / encode median %.3f over %d rounds (target <= 1.10)\n", ratios[ratios.size() / 2],
              rounds);
  std::printf("encoder peak RSS %.1f MiB (target < 64)\n", peak / 1024.0);
  server.stop();
  std::filesystem::remove_all(root);
  return 0;
}
