// Range download speed against aria2c -x6 -s6 on the same loopback server, whose connections are
// each held to a fixed rate (as many CDNs do): the parallel ranges should reach >= 0.9 of aria2c.
// Usage: fetch-bench [size MiB = 1024] [rate per connection MiB/s = 40]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/platform/http/http_global.h"

namespace {

using Clock = std::chrono::steady_clock;

// Byte i of the served file.
char byteAt(long long i) {
  // The value depends on the offset and on its 64 KiB block, so misplaced data shows: byte 0 is 0
  // but byte 65536 is 1.
  return static_cast<char>((i * 131 + i / 65536) & 0xFF);
}

// Answers a Range header with 206 and just that part, or with 200 and the whole file when there is
// no range; a HEAD request gets the headers only.
void serveRange(const tavo::test::RawRequest& r, tavo::test::RawConn& c, long long size, double rate) {
  long long first = 0, last = size - 1;
  bool ranged = tavo::test::parseRange(r.header("range"), size, first, last);
  std::string head = ranged
                         ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) +
                               "-" + std::to_string(last) + "/" + std::to_string(size) + "\r\n"
                         : "HTTP/1.1 200 OK\r\n";
  head += "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\nContent-Length: " +
          std::to_string(last - first + 1) + "\r\n\r\n";
  if (!c.write(head) || r.method == "HEAD") return;
  constexpr long long kChunk = 64 << 10;
  std::string buf(kChunk, '\0');
  auto start = Clock::now();
  // Each 64 KiB chunk is filled from byteAt and written, and then the loop sleeps until sent/rate
  // seconds after the start. At 40 MiB/s, once 640 KiB is sent it sleeps until 15.6 ms in, so a
  // connection never averages more than the rate.
  for (long long at = first, sent = 0; at <= last;) {
    long long n = std::min(kChunk, last - at + 1);
    for (long long k = 0; k < n; ++k) buf[k] = byteAt(at + k);
    // A failed write closes the connection and stops serving it.
    if (!c.write(std::string_view(buf.data(), n))) return c.close();
    at += n;
    sent += n;
    // Pace this connection to `rate` bytes per second.
    auto due =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(sent / rate));
    std::this_thread::sleep_until(due);
  }
}

// True only when the file opens, every byte matches byteAt at its offset and the length is exactly
// size; the file is read 1 MiB at a time.
bool verify(const std::filesystem::path& p, long long size) {
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return false;
  std::string buf(1 << 20, '\0');
  long long at = 0;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
    for (size_t k = 0; k < n; ++k, ++at)
      if (buf[k] != byteAt(at)) return std::fclose(f), false;
  std::fclose(f);
  return at == size;
}

}  // namespace

int main(int argc, char** argv) {
  long long mib = argc > 1 ? std::atoll(argv[1]) : 1024;
  // The rate becomes bytes per second, and the size in bytes is the MiB count shifted left by 20.
  double rate = (argc > 2 ? std::atof(argv[2]) : 40) * 1048576.0;
  long long size = mib << 20;
  tavo::http::httpGlobalInit();
  // Every path gives the same generated file, paced per connection.
  tavo::test::RawHttpServer server(
      [&](const tavo::test::RawRequest& r, tavo::test::RawConn& c) { serveRange(r, c, size, rate); });
  auto dir = std::filesystem::temp_directory_path() / ("tavo-bench-fetch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string url = server.url("/big.mp4");

  tavo::encoder::FetchOptions o;
  o.URL = url;
  o.Dir = (dir / "ours").string();
  auto t0 = Clock::now();
  // Timed with the steady clock around the whole call; a failed fetch ends the run with exit 1.
  auto r = tavo::encoder::Fetch(tavo::Context::background(), o);
  double ours = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!r.ok()) {
    std::fprintf(stderr, "fetch failed: %s\n", r.error().message().c_str());
    return 1;
  }
  bool oursOk = verify(r->Path, size);

  // aria2c fetches the same URL over six connections into its own folder; with file allocation
  // off, no preallocation adds to its time.
  std::string cmd = "aria2c -q -x6 -s6 --allow-overwrite=true --file-allocation=none -d " +
                    (dir / "aria").string() + " -o big.bin " + url;
  t0 = Clock::now();
  int rc = std::system(cmd.c_str());
  double aria = std::chrono::duration<double>(Clock::now() - t0).count();
  // aria2c counts as ok only if it exits with 0 and its file verifies.
  bool ariaOk = rc == 0 && verify(dir / "aria" / "big.bin", size);

  // Speeds are MiB per second of wall time, so the ratio equals aria2c's time over ours; 1024 MiB
  // in 5 s is 204.8 MiB/s.
  double mbOurs = double(size) / 1048576.0 / ours, mbAria = double(size) / 1048576.0 / aria;
  std::printf("size %lld MiB, %.0f MiB/s per connection\n", mib, rate / 1048576.0);
  std::printf("tavo fetch : %6.2f s  %7.1f MiB/s  %s\n", ours, mbOurs, oursOk ? "ok" : "CORRUPT");
  std::printf("aria2c -x6 : %6.2f s  %7.1f MiB/s  %s\n", aria, mbAria, ariaOk ? "ok" : "FAILED");
  std::printf("ratio      : %.2f (target >= 0.90)\n", mbOurs / mbAria);
  std::filesystem::remove_all(dir);
  // Exits with 1 when either file is missing or corrupt, whatever the ratio.
  return oursOk && ariaOk ? 0 : 1;
}
