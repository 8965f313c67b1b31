// Links that stop sending and live streams end as broken downloads with a text, never hang.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "internal/encoder/fetch/disk_room.h"
#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/live_playlist.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/encoder/fetch/tests/fetch_fixture.h"
#include "internal/encoder/fetch/tests/media_site.h"
#include "internal/encoder/testing/small_disk.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;
using test::RawConn;
using test::RawHttpServer;
using test::RawRequest;

constexpr long long kDeclared = 10 << 20;
constexpr std::size_t kSent = 64 << 10;

// Declares 10 MiB and sends 64 KiB of each reply, then holds the connection open and silent;
// under "/heal" every range after the first stalled one is answered in full.
class StallingSite {
 public:
  StallingSite()
      : body_(test::patterned(kDeclared)),
        server_([this](const RawRequest& r, RawConn& c) { handle(r, c); }) {}
  ~StallingSite() { release_ = true; }

  std::string url(const std::string& path) const { return server_.url(path); }
  std::vector<std::string> ranges() {
    std::lock_guard lock(mu_);
    return ranges_;
  }
  const std::string& body() const { return body_; }

 private:
  void handle(const RawRequest& r, RawConn& c) {
    std::string range = r.header("range");
    bool first;
    {
      std::lock_guard lock(mu_);
      ranges_.push_back(range);
      first = ranges_.size() == 1;
    }
    long long from = 0, last = kDeclared - 1;
    const bool ranged = !r.target.starts_with("/plain") && test::parseRange(range, kDeclared, from, last);
    std::string type = r.target.starts_with("/page") ? "text/html" : "video/mp4";
    std::string slice =
        body_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(last - from + 1));
    if (ranged)
      c.write("HTTP/1.1 206 Partial Content\r\nContent-Type: " + type + "\r\nContent-Length: " +
              std::to_string(slice.size()) + "\r\nContent-Range: bytes " + std::to_string(from) + "-" +
              std::to_string(last) + "/" + std::to_string(kDeclared) + "\r\n\r\n");
    else
      c.write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
              "\r\nContent-Length: " + std::to_string(kDeclared) + "\r\n\r\n");
    const bool heal = r.target.starts_with("/heal") && !first && resumed(from);
    if (heal) {
      c.write(slice);
      return;
    }
    c.write(std::string_view(slice).substr(0, std::min(slice.size(), kSent)));
    for (auto until = std::chrono::steady_clock::now() + 20s;
         !release_ && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(5ms);
    c.close();
  }
  // A range that starts inside a range already asked for: a resumed attempt.
  bool resumed(long long from) { return from % (8 << 20) != 0; }

  std::string body_;
  std::atomic<bool> release_{false};
  std::mutex mu_;
  std::vector<std::string> ranges_;
  RawHttpServer server_;
};

class FetchStallTest : public test::FetchTest {
 protected:
  FetchOptions stallOptions(const std::string& url) {
    auto o = options(url);
    o.StallWindow = 300ms;
    return o;
  }
};

TEST_F(FetchStallTest, AStalledLinkIsABrokenAttemptWithAText) {
  struct Case {
    const char* path;
    std::string error;
  } cases[] = {
      // The server ignores ranges: nothing to resume.
      {"/plain.mp4", "下载中断: 1 秒内几乎没有收到数据（这个链接不支持断点续传）"},
      // Every range attempt stalls: eight of them, each resuming where the last one stopped.
      {"/ranges.mp4", "下载失败（重试 8 次）: 1 秒内几乎没有收到数据"},
      {"/page", "读取网页失败: 1 秒内几乎没有收到数据"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    StallingSite site;
    SetUp();
    auto r = Fetch(Context::withTimeout(Context::background(), 60s), stallOptions(site.url(c.path)));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), c.error);
    if (std::string(c.path) == "/ranges.mp4") {
      // The first range's attempts: from byte 0, each later one resuming at the bytes it has
      // (64 KiB per attempt, unless a busy machine let one stall before its data came).
      std::vector<long long> starts;
      for (const auto& range : site.ranges())
        if (range.ends_with("-8388607")) starts.push_back(std::stoll(range.substr(6)));
      ASSERT_EQ(starts.size(), 8u);
      EXPECT_EQ(starts.front(), 0);
      EXPECT_GT(starts.back(), 0);
      for (std::size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i], starts[i - 1]);
        EXPECT_EQ(starts[i] % static_cast<long long>(kSent), 0);
      }
    }
  }
}

TEST_F(FetchStallTest, ARangeThatStalledOnceResumesToTheWholeFile) {
  StallingSite site;
  auto r = Fetch(Context::withTimeout(Context::background(), 60s), stallOptions(site.url("/heal.mp4")));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_TRUE(test::readFile(r->Path) == site.body());
}

TEST_F(FetchStallTest, LivePlaylistsAreRefusedBeforeFFmpegRuns) {
  test::MediaSite site;
  std::string vod = test::playlistWithSegmentsAt(site.url("/hls/"));
  std::string live = vod.substr(0, vod.find("#EXT-X-ENDLIST"));
  site.page("/live.m3u8", live, "application/vnd.apple.mpegurl");
  site.page("/event.m3u8", "#EXTM3U\n#EXT-X-PLAYLIST-TYPE:EVENT\n" + live.substr(8),
            "application/vnd.apple.mpegurl");
  const std::string master = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\n";
  site.page("/master-live.m3u8", master + "/hls/index.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=200000\nlive.m3u8\n",
            "application/vnd.apple.mpegurl");
  site.page("/master-audio-live.m3u8",
            "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"x\",URI=\"live.m3u8\"\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"a\"\nhls/index.m3u8\n",
            "application/vnd.apple.mpegurl");
  site.page("/master-vod.m3u8", master + "hls/index.m3u8\n", "application/vnd.apple.mpegurl");
  site.page("/live-feed", live, "text/plain");  // a "page" that is a live playlist
  for (const char* path :
       {"/live.m3u8", "/event.m3u8", "/master-live.m3u8", "/master-audio-live.m3u8", "/live-feed"}) {
    SCOPED_TRACE(path);
    test::EventLog log;
    auto r = fetchFresh(site.url(path), log);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), kLiveStreamText);
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "src"));
  }
  // A master whose every playlist ends is copied as before.
  test::EventLog log;
  auto r = fetchFresh(site.url("/master-vod.m3u8"), log);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_GT(std::filesystem::file_size(r->Path), 0u);
}

TEST_F(FetchStallTest, AStreamThatStopsGrowingStopsFFmpeg) {
  // The playlist ends for our own read and ffprobe's and turns live afterwards: ffmpeg copies
  // what there is, then waits for segments that never come, writing nothing.
  test::MediaSite media;
  std::string vod = test::playlistWithSegmentsAt(media.url("/hls/"));
  std::string live = vod.substr(0, vod.find("#EXT-X-ENDLIST"));
  std::atomic<int> reads{0};
  RawHttpServer site([&](const RawRequest&, RawConn& c) {
    c.reply(200, "application/vnd.apple.mpegurl", reads++ < 2 ? vod : live);
  });
  auto o = options(site.url("/turning.m3u8"));
  o.StallWindow = 2s;
  auto r = Fetch(Context::withTimeout(Context::background(), 90s), o);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "下载流媒体失败: 2 秒内几乎没有收到数据");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "src" / "download.mp4"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "src" / "download.mkv"));
}

// Serves the test clip below "/clip" and, below "/film", headers that promise 1 MiB and then a
// byte every `gap` until the client goes; "/endless" is a video without a length that never ends.
class TricklingSite {
 public:
  explicit TricklingSite(std::chrono::milliseconds gap)
      : gap_(gap), server_([this](const RawRequest& r, RawConn& c) { handle(r, c); }) {}
  ~TricklingSite() { release_ = true; }

  std::string url(const std::string& path) const { return server_.url(path); }
  void page(const std::string& path, const std::string& html) {
    std::lock_guard lock(mu_);
    pages_[path] = html;
  }
  int filmRequests() const { return film_requests_; }

 private:
  void handle(const RawRequest& r, RawConn& c) {
    {
      std::lock_guard lock(mu_);
      if (auto it = pages_.find(r.target); it != pages_.end()) return c.reply(200, "text/html", it->second);
    }
    if (r.target.starts_with("/clip")) return c.reply(200, "video/quicktime", test::Media::get().mp4);
    if (r.target.starts_with("/endless")) {
      c.write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n\r\n");
      // About 25 MB a second: a fast line, and still room for the watch of yt-dlp's files to see it.
      const std::string zeros(256 << 10, '\0');
      while (!release_ && c.write(zeros)) std::this_thread::sleep_for(10ms);
      return c.close();
    }
    if (!r.target.starts_with("/film")) return c.reply(404, "text/plain", "gone");
    ++film_requests_;
    c.write("HTTP/1.1 200 OK\r\nContent-Type: video/quicktime\r\nContent-Length: 1048576\r\n\r\n");
    for (auto until = std::chrono::steady_clock::now() + 60s;
         !release_ && std::chrono::steady_clock::now() < until;) {
      std::this_thread::sleep_for(gap_);
      if (!c.write("v")) break;
    }
    c.close();
  }

  std::chrono::milliseconds gap_;
  std::atomic<bool> release_{false};
  std::atomic<int> film_requests_{0};
  std::mutex mu_;
  std::map<std::string, std::string> pages_;
  RawHttpServer server_;
};

TEST_F(FetchStallTest, ATricklingDownloadOfYtdlpEndsUnderTheStallRule) {
  // A byte every 700 ms: below one a second over the window, which is long enough for yt-dlp to
  // start on a busy machine. The page search finds no address of the video (.mov), so only
  // yt-dlp fetches it.
  TricklingSite site(700ms);
  site.page("/watch", R"(<html><title>T</title><video src="/film.mov"></video></html>)");
  site.page("/genuine", R"(<html><title>G</title><video src="/clip.mov"></video></html>)");
  auto o = options(site.url("/watch"));
  o.YTDLP = "/usr/bin/yt-dlp";
  o.StallWindow = 8s;
  auto r = Fetch(Context::withTimeout(Context::background(), 60s), o);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "没有在这个网页里找到视频（8 秒内几乎没有收到数据）");
  EXPECT_EQ(site.filmRequests(), 1) << "yt-dlp never began the download";
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "src"));

  // The same rule lets a genuine download through.
  SetUp();
  o = options(site.url("/genuine"));
  o.YTDLP = "/usr/bin/yt-dlp";
  o.StallWindow = 8s;
  auto genuine = Fetch(Context::withTimeout(Context::background(), 60s), o);
  ASSERT_TRUE(genuine.ok()) << genuine.error().message();
  EXPECT_EQ(test::readFile(genuine->Path), test::Media::get().mp4);
}

TEST_F(FetchStallTest, ABodyThatNeverEndsStopsAtTheReserveOfItsDiskAndLeavesNothing) {
  test::SmallDisk disk(dir_.string(), 32 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  TricklingSite site(1s);
  site.page("/watch", R"(<html><title>E</title><video src="/endless.mov"></video></html>)");
  struct Case {
    const char* path;
    bool ytdlp;
  } cases[] = {{"/endless.mp4", false}, {"/endless", false}, {"/watch", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto o = options(site.url(c.path));
    if (c.ytdlp) o.YTDLP = "/usr/bin/yt-dlp";
    auto r = Fetch(Context::withTimeout(Context::background(), 60s), o);
    ASSERT_FALSE(r.ok());
    // yt-dlp's files are looked at a few times a second, so a disk that fills faster than that
    // may still meet it first.
    const std::string text = r.error().message();
    EXPECT_TRUE(text.find(kDownloadDiskFull) != std::string::npos ||
                (c.ytdlp && text.find("No space left on device") != std::string::npos))
        << text;
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "src"));
  }
  // The disk is whole again for a genuine download.
  auto genuine = Fetch(Context::background(), options(site.url("/clip.mp4")));
  ASSERT_TRUE(genuine.ok()) << genuine.error().message();
  EXPECT_EQ(test::readFile(genuine->Path), test::Media::get().mp4);
}

TEST(ReadPlaylistTest, Table) {
  struct Case {
    const char* text;
    bool playlist, master, live;
    std::vector<std::string> children;
  } cases[] = {
      {"<html>", false, false, false, {}},
      {"\n #EXTM3U\n#EXTINF:1,\na.ts\n#EXT-X-ENDLIST\n", true, false, false, {}},
      {"#EXTM3U\r\n#EXTINF:1,\r\na.ts\r\n", true, false, true, {}},
      {"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n\n# note\nv1/index.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2\n"
       "http://x/v2.m3u8\n#EXT-X-MEDIA:TYPE=AUDIO,URI=\"a.m3u8\"\n",
       true,
       true,
       false,
       {"v1/index.m3u8", "http://x/v2.m3u8", "a.m3u8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlaylistKind k = readPlaylist(c.text);
    EXPECT_EQ(k.playlist, c.playlist);
    EXPECT_EQ(k.master, c.master);
    EXPECT_EQ(k.live, c.live);
    EXPECT_EQ(k.children, c.children);
  }
}

}  // namespace
}  // namespace tavo::encoder
