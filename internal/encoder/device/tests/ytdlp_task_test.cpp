// Link tasks to pages that yt-dlp downloads in separate parts: each part is judged as a local file
// and the parts are joined by our own guarded ffmpeg, so a part that names a file of the computer
// reads nothing. Link tasks only reach public addresses, so the test runs inside a namespace with
// a public address of its own.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "internal/encoder/device/tests/public_agent_fixture.h"
#include "internal/encoder/fetch/testing/dash_parts.h"
#include "internal/encoder/fetch/testing/public_namespace.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/process/testing/media_tools.h"
#include "internal/transcode/testing/open_watch.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;
using test::eventually;
namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  auto text = tavo::readFile(path);
  return text ? *text : std::string();
}

TEST(YtdlpTaskNamespaceTest, RunsTheInsideTestsInANamespace) {
  test::runInsidePublicNamespace("YtdlpTaskInside*");
}

class YtdlpTaskInsideTest : public test::PublicAgentFixture {
 protected:
  // Serves `pages`, and the genuine parts below "/dash/".
  void handle(const test::RawRequest& r, test::RawConn& c) {
    if (auto it = pages_.find(r.target); it != pages_.end())
      return c.reply(200, it->second.first, it->second.second);
    const fs::path file = media_ / r.target.substr(1);
    if (r.target.starts_with("/dash/") && fs::is_regular_file(file))
      return c.reply(200, "video/mp4", readAll(file));
    c.reply(404, "text/plain", "not found");
  }

  test::TempDir media_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;
};

TEST_F(YtdlpTaskInsideTest, PartsNamingLocalFilesReadNothingAndGenuinePartsAreJoined) {
  // A private clip of the user's outside every folder the agent may read, and a clip split into
  // a DASH manifest with separate video and sound.
  const std::string privateClip = media_ / "home/private.ts";
  ASSERT_TRUE(test::makeClip(privateClip, 1));
  ASSERT_TRUE(test::makeClip(media_ / "clip.mp4", 2));
  fs::create_directories(media_ / "dash");
  const std::string dash = std::string(test::kFFmpegPath) + " -v error -y -i " + media_ / "clip.mp4" +
                           " -c copy -f dash " + media_ / "dash/manifest.mpd";
  ASSERT_EQ(std::system(dash.c_str()), 0) << dash;
  const std::string mpd = readAll(media_ / "dash/manifest.mpd");

  test::RawHttpServer site([this](const test::RawRequest& r, test::RawConn& c) { handle(r, c); },
                           test::kPublicTestHost);
  const std::string origin = site.url("");
  pages_["/genuine.mpd"] = {"application/dash+xml",
                            test::manifestWithBases(mpd, origin + "/dash/", origin + "/dash/")};
  pages_["/genuine"] = {"text/html", test::dashPageHtml("正片", "/genuine.mpd")};
  // The picture part is a playlist naming the private clip.
  const std::string playlist = test::hostilePlaylists(privateClip, work_.path()).at(1).second;
  for (const auto& [path, body] : test::partFiles("/evil/", "0", playlist))
    pages_[path] = {"video/mp4", body};
  pages_["/hostile.mpd"] = {"application/dash+xml",
                            test::manifestWithBases(mpd, origin + "/evil/", origin + "/dash/")};
  pages_["/hostile"] = {"text/html", test::dashPageHtml("私片", "/hostile.mpd")};

  test::OpenWatch watch(privateClip);
  queue({{"id", "h1"}, {"kind", "url"}, {"url", site.url("/hostile")}});
  queue({{"id", "g1"}, {"kind", "url"}, {"url", site.url("/genuine")}});
  WatchOptions w = options();
  w.Base.YTDLP = "/usr/bin/yt-dlp";
  startAgent(std::move(w));
  ASSERT_TRUE(eventually([&] { return finished("h1") && finished("g1"); }, 180s));

  Event hostile = taskLines("h1").back();
  EXPECT_EQ(hostile["state"], "failed");
  EXPECT_NE(hostile.value("msg", "").find(std::string("下载的文件不是视频: ") + test::kPlaylistRefusal),
            std::string::npos)
      << hostile;
  EXPECT_EQ(watch.opens(), 0);

  Event genuine = taskLines("g1").back();
  ASSERT_EQ(genuine["state"], "done") << genuine;
  EXPECT_NEAR(genuine["duration"].get<double>(), 2.0, 0.3);
  auto video = state().store.get(genuine["vid"].get<std::string>());
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  EXPECT_EQ(state().store.all().size(), 1u);  // nothing of the hostile page was registered
}

}  // namespace
}  // namespace tavo::encoder
