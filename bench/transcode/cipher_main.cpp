// AES-128-CBC of our segment encryption against `openssl speed` on this machine, one core and
// then a folder of segments across cores. Usage: segment-cipher-bench [MiB per segment] [segments]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/segment_cipher.h"

using namespace tavo;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Bytes per second that `openssl speed` reports for 1 MiB blocks on one core.
double opensslSpeed() {
  process::Command cmd;
  cmd.program = process::findExecutable("openssl");
  cmd.args = {"speed", "-elapsed", "-seconds", "2", "-bytes", "1048576", "-evp", "aes-128-cbc"};
  auto out = process::run(nullptr, cmd);
  if (!out || !out->status.success()) return 0;
  std::istringstream lines(out->output);
  std::string line, last;
  // Keeps the last line naming the cipher, in either case, since that line carries the rate for
  // the single 1 MiB block size.
  while (std::getline(lines, line))
    if (line.rfind("AES-128-CBC", 0) == 0 || line.rfind("aes-128-cbc", 0) == 0) last = line;
  // The rate is the number just before the final 'k', in thousands of bytes per second: a line
  // ending in 1500000.00k gives 1.5e9 bytes per second, and any missing piece gives 0.
  const auto k = last.rfind('k');
  const auto space = last.rfind(' ', k);
  if (k == std::string::npos || space == std::string::npos) return 0;
  return std::atof(last.substr(space + 1, k - space - 1).c_str()) * 1000;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4;
  const int segments = argc > 2 ? std::atoi(argv[2]) : 64;
  const std::string key = "0123456789abcdef";
  const std::string data(mib << 20, 'v');
  std::string buffer = data;
  // Room for the padding the encryption appends, so the buffer need not grow inside the timed
  // loop.
  buffer.reserve(data.size() + 16);

  const double reference = opensslSpeed();
  auto start = Clock::now();
  // With 4 MiB segments, 2048 / 4 gives 512 rounds.
  const int rounds = static_cast<int>(2048 / mib);  // about 2 GiB, as long as openssl's run
  for (int i = 0; i < rounds; ++i) {
    buffer.resize(data.size());  // the padding of the last round goes, the bytes stay
    // Each round encrypts with the IV of position i, and a nonzero return ends the bench with 1.
    if (transcode::encryptInPlace(buffer, key, transcode::positionIV(i))) return 1;
  }
  const double one = static_cast<double>(data.size()) * rounds / seconds(start);

  const auto dir = std::filesystem::temp_directory_path() / "tavo-bench-cipher";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The folder pass takes a playlist that names an init map and each segment at 6 s, with every
  // segment holding the same bytes as the one-core run.
  std::ofstream playlist(dir / "index.m3u8");
  playlist << "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n";
  for (int i = 0; i < segments; ++i) {
    const std::string name = std::to_string(i) + ".m4s";
    std::ofstream(dir / name, std::ios::binary) << data;
    playlist << "#EXTINF:6,\n" << name << "\n";
  }
  playlist.close();
  start = Clock::now();
  if (!transcode::EncryptFMP4(dir.string(), key).ok()) return 1;
  // Unlike the one-core figure, this rate includes reading and writing the segment files.
  const double folder = static_cast<double>(data.size()) * segments / seconds(start);
  std::filesystem::remove_all(dir);

  std::printf("openssl speed, one core   %8.1f MB/s\n", reference / 1e6);
  std::printf("ours, one core            %8.1f MB/s  ratio %.2f (target >= 0.8)\n", one / 1e6,
              reference > 0 ? one / reference : 0);
  std::printf(
      "ours, folder of %d x %zu MiB (with file reads and writes, %u cores)  %8.1f MB/s  %.2f x one core\n",
      segments, mib, std::thread::hardware_concurrency(), folder / 1e6, folder / one);
  return 0;
}
