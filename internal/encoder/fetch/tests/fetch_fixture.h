#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "internal/encoder/core/emit.h"
#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/fetch_options.h"
#include "internal/encoder/testing/event_log.h"
#include "internal/platform/http/http_global.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::test {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary) << data;
}

// Bytes that show where each one belongs: a shifted range never compares equal.
inline std::string patterned(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 65536) & 0xFF);
  return s;
}

// Media made once per test program with ffmpeg: a 2 s clip, and an HLS copy of it.
struct Media {
  std::filesystem::path dir;
  std::string mp4;                // bytes of a 2 s mp4
  std::filesystem::path hlsDir;   // index.m3u8 and seg*.ts
  std::filesystem::path dashDir;  // manifest.mpd and its chunks

  static const Media& get() {
    static Media m = make();
    static Cleanup cleanup{m.dir};
    return m;
  }

 private:
  struct Cleanup {
    std::filesystem::path dir;
    ~Cleanup() { std::filesystem::remove_all(dir); }
  };

  static Media make() {
    Media m;
    m.dir = std::filesystem::temp_directory_path() / ("tavo-fetch-media-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m.dir / "hls");
    m.hlsDir = m.dir / "hls";
    m.dashDir = m.dir / "dash";
    std::filesystem::create_directories(m.dashDir);
    std::string src = (m.dir / "clip.mp4").string();
    std::string cmd =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=160x120:rate=10 -f lavfi -i sine=frequency=440 -t 2 "
        "-c:v libx264 -preset ultrafast -c:a aac -shortest " +
        src + " && ffmpeg -v error -y -i " + src +
        " -c copy -f hls -hls_time 1 -hls_list_size 0 "
        "-hls_segment_filename " +
        (m.hlsDir / "seg%d.ts").string() + " " + (m.hlsDir / "index.m3u8").string() +
        " && ffmpeg -v error -y -i " + src + " -c copy -f dash " + (m.dashDir / "manifest.mpd").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    m.mp4 = readFile(src);
    return m;
  }
};

// Environment variables set or removed for one test, as they were again at its end.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment() {
    for (auto it = old_.rbegin(); it != old_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void set(const char* name, const std::string& value) {
    keep(name);
    ::setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    keep(name);
    ::unsetenv(name);
  }

 private:
  void keep(const char* name) {
    const char* old = std::getenv(name);
    old_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> old_;
};

// The proxy variables a user with a configured proxy usually has, set for one test: no_proxy
// names loopback, the proxies point at a port where nothing listens.
class ProxyVariables : public ScopedEnvironment {
 public:
  ProxyVariables() {
    for (const char* name : {"no_proxy", "NO_PROXY"}) set(name, "127.0.0.1,localhost,192.0.2.10");
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "ftp_proxy", "FTP_PROXY"})
      set(name, "http://127.0.0.1:9");
  }
};

// A fresh folder per test, removed afterwards.
class FetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http::httpGlobalInit();
    dir_ = std::filesystem::temp_directory_path() /
           ("tavo-fetch-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  encoder::FetchOptions options(const std::string& url) {
    encoder::FetchOptions o;
    o.URL = url;
    o.Dir = (dir_ / "src").string();
    o.FFmpeg = kFFmpegPath;
    o.FFprobe = kFFprobePath;
    o.Emit = events_.sink();
    o.RetryUnit = std::chrono::milliseconds(20);
    return o;
  }
  // The options of a link task's fetch, which may reach public addresses only.
  encoder::FetchOptions publicOptions(const std::string& url) {
    auto o = options(url);
    o.PublicOnly = true;
    return o;
  }

  // A fetch into a fresh folder, its events going to `log` (for one row of a table).
  Result<encoder::FetchResult> fetchFresh(const std::string& url, EventLog& log) {
    SetUp();
    auto o = options(url);
    o.Emit = log.sink();
    return encoder::Fetch(Context::background(), o);
  }

  std::filesystem::path dir_;
  EventLog events_;
};

}  // namespace tavo::test
