// Master playlists that name masters again (themselves, each other) are refused before ffmpeg
// reads them, and a site that answers ffmpeg otherwise than us still cannot take the machine's
// memory through ffprobe or ffmpeg.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/live_playlist.h"
#include "internal/encoder/fetch/testing/master_playlist.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/encoder/fetch/tests/fetch_fixture.h"
#include "internal/encoder/fetch/tests/media_site.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;
using test::kPlaylistType;
using test::masterOf;

class HostilePlaylistTest : public test::FetchTest {};

TEST_F(HostilePlaylistTest, MastersNamingMastersAreRefusedBeforeFFmpegRuns) {
  test::MediaSite site;
  site.page("/s/self.m3u8", masterOf("self.m3u8", 1000), kPlaylistType);
  site.page("/a.m3u8", masterOf("b.m3u8"), kPlaylistType);
  site.page("/b.m3u8", masterOf("a.m3u8"), kPlaylistType);
  site.page("/outer.m3u8", masterOf("/inner.m3u8"), kPlaylistType);
  site.page("/inner.m3u8", masterOf("/hls/index.m3u8"), kPlaylistType);
  site.page("/self-feed", masterOf("self-feed", 1000), "text/plain");  // a "page" that is one
  std::string many = "#EXTM3U\n";
  for (int i = 0; i < 65; ++i)
    many += "#EXT-X-STREAM-INF:BANDWIDTH=1\n/hls/index.m3u8?v=" + std::to_string(i) + "\n";
  site.page("/many.m3u8", many, kPlaylistType);
  site.page("/genuine.m3u8", masterOf("/hls/index.m3u8") + masterOf("hls/index.m3u8").substr(8),
            kPlaylistType);

  struct Case {
    const char* path;
    std::string error;
    int mostRequests;
  } cases[] = {
      {"/s/self.m3u8", kNestedMasterText, 1},   {"/a.m3u8", kNestedMasterText, 2},
      {"/outer.m3u8", kNestedMasterText, 2},    {"/self-feed", kNestedMasterText, 2},
      {"/many.m3u8", kTooManyPlaylistsText, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int before = site.requests();
    test::EventLog log;
    auto r = fetchFresh(site.url(c.path), log);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), c.error);
    EXPECT_LE(site.requests() - before, c.mostRequests) << "ffmpeg or ffprobe read the playlist";
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "src"));
  }
  // A master of plain variants is copied as before.
  test::EventLog log;
  auto r = fetchFresh(site.url("/genuine.m3u8"), log);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_GT(std::filesystem::file_size(r->Path), 0u);
}

TEST_F(HostilePlaylistTest, PlaylistsThatTrickleEndTheCheckWithinTwiceTheStallWindow) {
  // Three bytes a second passes each read's stall rule for ever; the check as a whole ends.
  std::atomic<bool> release{false};
  std::atomic<int> requests{0};
  test::RawHttpServer site([&](const test::RawRequest& r, test::RawConn& c) {
    ++requests;
    if (r.target == "/slow.m3u8") return c.reply(200, kPlaylistType, masterOf("v.m3u8", 3));
    c.write(std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + kPlaylistType +
            "\r\nConnection: close\r\n\r\n");
    for (auto until = std::chrono::steady_clock::now() + 30s;
         !release && std::chrono::steady_clock::now() < until;) {
      if (!c.write("#\n\n")) break;
      std::this_thread::sleep_for(1s);
    }
    c.close();
  });
  auto o = options(site.url("/slow.m3u8"));
  o.StallWindow = 2s;
  const auto start = std::chrono::steady_clock::now();
  auto r = Fetch(Context::withTimeout(Context::background(), 30s), o);
  release = true;
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "这个链接的播放列表 4 秒内没有读完，无法下载");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
  EXPECT_EQ(requests.load(), 2) << "ffmpeg or ffprobe read the playlist";
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "src"));
}

// The largest resident size of any child of ours that has ended, in bytes.
std::int64_t childrenPeak() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<std::int64_t>(u.ru_maxrss) * 1024;
}

TEST_F(HostilePlaylistTest, ASiteThatTurnsItsMasterOnFFmpegCannotTakeItsMemory) {
  // Our own read sees a genuine master; ffprobe and ffmpeg then get one naming itself 1000 times,
  // on which they take memory as fast as they can fetch.
  test::Media::get();  // made before, so its ffmpeg runs count in the first peak
  test::MediaSite media;
  const std::string genuine = masterOf(media.url("/hls/index.m3u8"));
  const std::string self = masterOf("turn.m3u8", 1000);
  std::atomic<int> reads{0};
  test::RawHttpServer site([&](const test::RawRequest&, test::RawConn& c) {
    c.reply(200, kPlaylistType, reads++ == 0 ? genuine : self);
  });
  ASSERT_LT(childrenPeak(), 128 << 20);

  auto o = options(site.url("/turn.m3u8"));
  o.ChildMemory = 128 << 20;
  o.StallWindow = 2s;
  const auto start = std::chrono::steady_clock::now();
  auto r = Fetch(Context::withTimeout(Context::background(), 6s), o);
  EXPECT_FALSE(r.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_GT(reads.load(), 2) << "ffprobe or ffmpeg never read the turned playlist";
  // The limit, and what the libraries of ffmpeg and the pages of its program take besides.
  EXPECT_LT(childrenPeak(), (128 << 20) + (160 << 20));
}

}  // namespace
}  // namespace tavo::encoder
