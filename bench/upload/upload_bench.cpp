// Uploads a large fake package to the stand-in server with the encoder's uploader and with
// `curl --parallel` over the same number of connections; prints both rates, their ratio and the
// encoder's peak resident memory.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "internal/encoder/server/client.h"
#include "internal/encoder/server/job_endpoints.h"
#include "internal/encoder/upload/uploader.h"
#include "internal/platform/flags/flag_set.h"
#include "internal/platform/http/http_global.h"

extern char** environ;

using namespace tavo;
using namespace tavo::encoder;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSession = "bench-session-token";

// Writes files of 2 to 6 MiB, sized by a generator seeded with 42, until totalBytes is reached,
// cutting the last one short to land on it exactly. Every file takes its bytes from one random 6
// MiB block, so the package is the same on each run and does not compress.
std::vector<PackageFile> makePackage(const std::string& dir, std::int64_t totalBytes) {
  std::mt19937_64 rng(42);
  std::string block(6 << 20, '\0');
  for (auto& c : block) c = static_cast<char>(rng());
  std::uniform_int_distribution<std::int64_t> size(2 << 20, 6 << 20);
  std::vector<PackageFile> files;
  std::int64_t done = 0;
  for (int i = 0; done < totalBytes; ++i) {
    std::int64_t n = std::min(size(rng), totalBytes - done);
    // Numbering from 100000 gives all the names one width.
    std::string path = "1080p/seg_" + std::to_string(100000 + i) + ".ts";
    std::filesystem::create_directories(dir + "/1080p");
    std::ofstream(dir + "/" + path, std::ios::binary).write(block.data() + (i % 7) * 1024, n);
    files.push_back({path, n});
    done += n;
  }
  return files;
}

// The stand-in as a child process, so its memory is not counted as ours.
struct DevServerChild {
  pid_t pid = 0;
  std::string api;

  // The child's stdout goes to a pipe, and start reads it line by line until a line beginning with
  // 'api ' gives the API address. It returns false if the output ends first.
  bool start(const std::string& program, const std::string& config) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string flag = "-config=" + config;
    char* argv[] = {const_cast<char*>(program.c_str()), flag.data(), nullptr};
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) return false;
    FILE* out = fdopen(fds[0], "r");
    char line[512];
    while (api.empty() && fgets(line, sizeof line, out)) {
      std::string l(line);
      // For 'api u\n' the last non-newline character is at 4, so the length 4 - 3 = 1 takes just
      // 'u'.
      if (l.starts_with("api ")) api = l.substr(4, l.find_last_not_of("\r\n") - 3);
    }
    return !api.empty();
  }
  // Stops and reaps the child, also on the early returns inside main's block.
  ~DevServerChild() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t sizeMiB = 2048;
  int workers = 12;
  std::string devserver = TAVO_DEVSERVER_PATH;
  flags::FlagSet set("upload-bench");
  set.addInt64("size-mib", &sizeMiB, 2048, "fake package size in MiB");
  set.addInt("workers", &workers, 12, "upload workers and curl connections");
  set.addString("devserver", &devserver, TAVO_DEVSERVER_PATH, "tavo-devserver program");
  set.parseOrExit(std::vector<std::string>(argv + 1, argv + argc));
  http::httpGlobalInit();

  char tmpl[] = "/tmp/tavo-upload-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string work = tmpl;
  std::ofstream(work + "/config.json") << R"({"accounts":[{"name":"bench","session":")" << kSession
                                       << R"("}],"keep_files":false,"verify":false})";
  std::cerr << "making a " << sizeMiB << " MiB package...\n";
  std::vector<PackageFile> files = makePackage(work + "/out", sizeMiB << 20);
  std::map<std::string, std::int64_t> sizes;
  std::int64_t total = 0;
  for (const auto& f : files) total += sizes[f.Path] = f.Size;

  int status = 0;
  {
    DevServerChild server;
    if (!server.start(devserver, work + "/config.json")) {
      std::cerr << "tavo-devserver did not start\n";
      return 1;
    }
    Client cl;
    cl.Server = server.api;
    cl.Session = kSession;
    cl.HTTP = newJobHTTP(workers);
    Registration reg;
    reg.Files = files;

    // The reply gives the video id and the upload slots our uploader fills.
    Result<SlotsReply> ours = registerVideo(Context::background(), cl, reg);
    if (!ours) return std::cerr << ours.error().message() << "\n", 1;
    // ru_maxrss is the process's high-water mark in KiB on Linux, so the 'before' value shows what
    // making the package had already reached.
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    uploader up(cl, ours->VID, work + "/out", sizes, nullptr, total, static_cast<std::int64_t>(files.size()));
    auto t0 = Clock::now();
    Error e = up.run(Context::background(), ours->Uploads, workers);
    double encoderSeconds = seconds(Clock::now() - t0);
    if (e) return std::cerr << e.message() << "\n", 1;
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);

    // A second registration gives curl fresh slots for the same files.
    Result<SlotsReply> theirs = registerVideo(Context::background(), cl, reg);
    if (!theirs) return std::cerr << theirs.error().message() << "\n", 1;
    std::ofstream curlConfig(work + "/curl.cfg");
    for (const uploadURL& u : theirs->Uploads) {
      // 'next' starts a new URL block in the curl config, so each upload keeps its own file and
      // headers; the empty Expect header stops curl from waiting for 100-continue.
      if (&u != &theirs->Uploads.front()) curlConfig << "next\n";
      curlConfig << "url = \"" << u.URL << "\"\nupload-file = \"" << work << "/out/" << u.Path
                 << "\"\noutput = \"/dev/null\"\nheader = \"Expect:\"\n";
      for (const auto& [k, v] : u.Headers) curlConfig << "header = \"" << k << ": " << v << "\"\n";
    }
    curlConfig.close();
    std::string maxFlag = std::to_string(workers);
    std::string cfgPath = work + "/curl.cfg";
    // --fail turns an HTTP error into a nonzero exit, which is reported as curl failed and makes
    // the bench exit 1.
    std::vector<std::string> curlArgs = {
        "curl",  "-sS", "--fail", "--no-progress-meter", "--parallel", "--parallel-max",
        maxFlag, "-K",  cfgPath};
    std::vector<char*> curlArgv;
    for (auto& a : curlArgs) curlArgv.push_back(a.data());
    curlArgv.push_back(nullptr);
    pid_t pid = 0;
    auto t1 = Clock::now();
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, curlArgv.data(), environ) != 0) return 1;
    waitpid(pid, &status, 0);
    double curlSeconds = seconds(Clock::now() - t1);

    double mib = static_cast<double>(total) / (1 << 20);
    std::printf("package          %.0f MiB in %zu files, %d connections\n", mib, files.size(), workers);
    std::printf("tavo uploader    %.2f s  %.0f MiB/s\n", encoderSeconds, mib / encoderSeconds);
    std::printf("curl --parallel  %.2f s  %.0f MiB/s%s\n", curlSeconds, mib / curlSeconds,
                status == 0 ? "" : "  (curl failed)");
    // Curl's time over ours equals our rate over curl's: curl at 20 s against ours at 22 s gives
    // 0.91.
    std::printf("throughput ratio %.2f  (target >= 0.90)\n", curlSeconds / encoderSeconds);
    std::printf("peak RSS         %.1f MiB (%.1f MiB before the upload; target < 64)\n",
                after.ru_maxrss / 1024.0, before.ru_maxrss / 1024.0);
  }
  std::filesystem::remove_all(work);
  return status == 0 ? 0 : 1;
}
