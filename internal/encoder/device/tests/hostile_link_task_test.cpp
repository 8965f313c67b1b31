// Link tasks to hostile sites end failed with a text and the task behind them runs: masters that
// name themselves or each other, and a download through yt-dlp that trickles. Link tasks only
// reach public addresses, so the test runs inside a namespace with a public address of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "internal/encoder/device/tests/public_agent_fixture.h"
#include "internal/encoder/fetch/live_playlist.h"
#include "internal/encoder/fetch/testing/master_playlist.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::kPlaylistType;
using test::masterOf;
namespace fs = std::filesystem;

TEST(HostileLinkTaskNamespaceTest, RunsTheInsideTestsInANamespace) {
  test::runInsidePublicNamespace("HostileLinkTaskInside*");
}

class HostileLinkTaskInsideTest : public test::PublicAgentFixture {
 protected:
  // Serves `pages_`, the files of `media_` below "/m/", and below "/film" a video whose headers
  // promise 1 MiB and whose bytes come one every 700 ms, until the connection ends (at the latest
  // when the server goes).
  void handle(const test::RawRequest& r, test::RawConn& c) {
    if (auto it = pages_.find(r.target); it != pages_.end())
      return c.reply(200, it->second.first, it->second.second);
    if (r.target.starts_with("/film")) {
      c.write("HTTP/1.1 200 OK\r\nContent-Type: video/quicktime\r\nContent-Length: 1048576\r\n\r\n");
      while (c.write("v")) std::this_thread::sleep_for(700ms);
      return c.close();
    }
    const fs::path file = media_ / r.target.substr(3);
    auto body =
        r.target.starts_with("/m/") ? tavo::readFile(file.string()) : Result<std::string>(Error("none"));
    if (!body.ok()) return c.reply(404, "text/plain", "not found");
    c.reply(200, file.extension() == ".m3u8" ? kPlaylistType : "video/mp4", *body);
  }

  test::TempDir media_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;
};

TEST_F(HostileLinkTaskInsideTest, MastersNamingThemselvesFailAndAGenuineMasterIsDone) {
  ASSERT_TRUE(test::makeClip(media_ / "clip.mp4", 2));
  const std::string hls = std::string(test::kFFmpegPath) + " -v error -y -i " + media_ / "clip.mp4" +
                          " -c copy -f hls -hls_time 1 -hls_list_size 0 " + media_ / "index.m3u8";
  ASSERT_EQ(std::system(hls.c_str()), 0) << hls;
  pages_["/s/self.m3u8"] = {kPlaylistType, masterOf("self.m3u8", 1000)};
  pages_["/a.m3u8"] = {kPlaylistType, masterOf("b.m3u8")};
  pages_["/b.m3u8"] = {kPlaylistType, masterOf("a.m3u8")};
  pages_["/genuine.m3u8"] = {kPlaylistType, masterOf("m/index.m3u8")};
  test::RawHttpServer site([this](const test::RawRequest& r, test::RawConn& c) { handle(r, c); },
                           test::kPublicTestHost);
  queue({{"id", "s1"}, {"kind", "url"}, {"url", site.url("/s/self.m3u8")}});
  queue({{"id", "s2"}, {"kind", "url"}, {"url", site.url("/a.m3u8")}});
  queue({{"id", "g1"}, {"kind", "url"}, {"url", site.url("/genuine.m3u8")}});
  startAgent();
  ASSERT_TRUE(eventually([&] { return finished("s1") && finished("s2") && finished("g1"); }, 120s));
  for (const char* id : {"s1", "s2"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(taskLines(id).back()["state"], "failed");
    EXPECT_EQ(taskLines(id).back()["msg"], kNestedMasterText);
  }
  Event genuine = taskLines("g1").back();
  ASSERT_EQ(genuine["state"], "done") << genuine;
  auto video = state().store.get(genuine["vid"].get<std::string>());
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->Verified) << video->VerifyError;
}

TEST_F(HostileLinkTaskInsideTest, ATricklingDownloadOfYtdlpFailsAndTheNextTaskRuns) {
  ASSERT_TRUE(test::makeClip(media_ / "clip.mp4", 2));
  // The page search finds no address of a .mov, so only yt-dlp fetches the video.
  pages_["/watch"] = {"text/html", R"(<html><title>T</title><video src="/film.mov"></video></html>)"};
  test::RawHttpServer site([this](const test::RawRequest& r, test::RawConn& c) { handle(r, c); },
                           test::kPublicTestHost);
  queue({{"id", "t1"}, {"kind", "url"}, {"url", site.url("/watch")}});
  queue({{"id", "g1"}, {"kind", "url"}, {"url", site.url("/m/clip.mp4")}});
  WatchOptions w = options();
  w.Base.YTDLP = "/usr/bin/yt-dlp";
  WatchTimings t = test::quickTimings();
  t.pipeline.linkStall = 3s;
  startAgent(std::move(w), t);
  ASSERT_TRUE(eventually([&] { return finished("t1") && finished("g1"); }, 120s));
  EXPECT_EQ(taskLines("t1").back()["state"], "failed");
  EXPECT_EQ(taskLines("t1").back()["msg"], "没有在这个网页里找到视频（3 秒内几乎没有收到数据）");
  Event genuine = taskLines("g1").back();
  ASSERT_EQ(genuine["state"], "done") << genuine;
}

}  // namespace
}  // namespace tavo::encoder
