// The allowed side of the public-address guard, inside a namespace with a public address of its own.
#include <gtest/gtest.h>

#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/link_client.h"
#include "internal/encoder/fetch/testing/dash_parts.h"
#include "internal/encoder/fetch/testing/public_namespace.h"
#include "internal/encoder/fetch/tests/media_site.h"

namespace tavo::encoder {
namespace {

using test::kPublicTestHost;

// Starts the PublicInside cases in a new run inside the namespace; outside it, those cases skip
// themselves in SetUp.
TEST(PublicNamespaceTest, RunsTheInsideTestsInANamespace) {
  test::runInsidePublicNamespace("PublicInside*");
}

class PublicInsideTest : public test::FetchTest {
 protected:
  // Tests call SetUp again between fetches, so it must stay repeatable: it only checks for the
  // namespace and reruns FetchTest's own setup.
  void SetUp() override {
    if (!test::insidePublicNamespace()) GTEST_SKIP() << "runs inside the namespace only";
    FetchTest::SetUp();
  }
};

TEST_F(PublicInsideTest, PublicAddressesAreFetched) {
  // The site listens on the namespace's public test host, which the public-only options must let
  // through.
  test::MediaSite site(kPublicTestHost);
  site.page("/watch", R"(<title>W</title><video src="/clip.mp4"></video>)");
  // A direct file, an HLS playlist and a page whose video tag names the clip, each fetched by our
  // own client.
  for (const char* path : {"/clip.mp4", "/hls/index.m3u8", "/watch"}) {
    SetUp();
    auto r = Fetch(Context::background(), publicOptions(site.url(path)));
    ASSERT_TRUE(r.ok()) << path << ": " << r.error().message();
    EXPECT_GT(std::filesystem::file_size(r->Path), 0u) << path;
  }
  SetUp();
  auto o = publicOptions(site.url("/watch"));
  o.YTDLP = "/usr/bin/yt-dlp";
  auto viaYtdlp = Fetch(Context::background(), o);
  ASSERT_TRUE(viaYtdlp.ok()) << viaYtdlp.error().message();
  // yt-dlp writes its download as "ytdl." plus an extension, so the name shows that the page went
  // through yt-dlp and not through the page search.
  EXPECT_TRUE(std::filesystem::path(viaYtdlp->Path).filename().string().starts_with("ytdl."));
}

TEST_F(PublicInsideTest, RedirectsOfThePublicClient) {
  test::RawHttpServer server(test::redirectChain("http://127.0.0.1:9/x"), kPublicTestHost);
  auto& client = LinkClient::publicClient();
  // The chain of /r/7 is followed and that of /r/8 is refused as too many redirects, which fixes
  // the public client's limit between the two.
  EXPECT_TRUE(client.get(Context::background(), {.url = server.url("/r/7")}).ok());
  auto eight = client.get(Context::background(), {.url = server.url("/r/8")});
  ASSERT_FALSE(eight.ok());
  EXPECT_EQ(eight.error().message(), "跳转太多");
  // This redirect leads to loopback and is refused by its address, which the message names without
  // the port.
  auto local = client.get(Context::background(), {.url = server.url("/elsewhere")});
  ASSERT_FALSE(local.ok());
  EXPECT_EQ(local.error().message(), "不允许连接内网地址 127.0.0.1");
}

TEST_F(PublicInsideTest, PublicPagesAndPlaylistsCannotLeadToLoopback) {
  test::MediaSite local;  // on 127.0.0.1
  test::MediaSite site(kPublicTestHost);
  std::string pointing = test::playlistWithSegmentsAt(local.url("/hls/"));
  site.page("/sneaky.m3u8", pointing, "application/vnd.apple.mpegurl");
  site.page("/sneaky", R"(<video src=")" + local.url("/clip.mp4") + R"("></video>)");

  auto stream = Fetch(Context::background(), publicOptions(site.url("/sneaky.m3u8")));
  ASSERT_FALSE(stream.ok());
  // The playlist itself is public and is read; only its loopback segments fail, so the error comes
  // from the stream download stage.
  EXPECT_TRUE(stream.error().message().starts_with("下载流媒体失败: ")) << stream.error().message();

  SetUp();
  auto page = Fetch(Context::background(), publicOptions(site.url("/sneaky")));
  ASSERT_FALSE(page.ok());
  // The page search refuses a video on a private address with its own fixed message.
  EXPECT_EQ(page.error().message(), "不能下载内网地址的视频");

  SetUp();
  auto o = publicOptions(site.url("/sneaky"));
  o.YTDLP = "/usr/bin/yt-dlp";
  auto viaYtdlp = Fetch(Context::background(), o);
  ASSERT_FALSE(viaYtdlp.ok());
  // Whatever yt-dlp's error, the loopback server's request count is the proof; it covers all three
  // fetches above.
  EXPECT_EQ(local.requests(), 0) << "a public-only fetch reached the loopback server";
}

TEST_F(PublicInsideTest, ProxyVariablesOfTheUserDoNotLeadToLoopback) {
  // A user's no_proxy for loopback, as usually set beside a proxy: ffmpeg, ffprobe and yt-dlp
  // would connect to it directly instead of through the filtering proxy.
  test::ProxyVariables variables;
  test::MediaSite local;
  test::MediaSite site(kPublicTestHost);
  site.page("/sneaky.m3u8", test::playlistWithSegmentsAt(local.url("/hls/")),
            "application/vnd.apple.mpegurl");
  // The test manifest with its chunks on the loopback server.
  const std::string mpd = test::readFile(test::Media::get().dashDir / "manifest.mpd");
  // The BaseURL goes just before the first Period, pointing the manifest's chunks at loopback. The
  // manifest must contain "<Period", or the second substr throws.
  const std::size_t period = mpd.find("<Period");
  site.page("/sneaky.mpd",
            mpd.substr(0, period) + "<BaseURL>" + local.url("/dash/") + "</BaseURL>" + mpd.substr(period),
            "application/dash+xml");
  site.page("/sneaky", R"(<title>S</title><video src=")" + local.url("/clip.mp4") + R"("></video>)");

  for (const char* path : {"/sneaky.m3u8", "/sneaky.mpd"}) {
    SCOPED_TRACE(path);
    SetUp();
    EXPECT_FALSE(Fetch(Context::background(), publicOptions(site.url(path))).ok());
  }
  SetUp();
  auto o = publicOptions(site.url("/sneaky"));
  o.YTDLP = "/usr/bin/yt-dlp";
  EXPECT_FALSE(Fetch(Context::background(), o).ok());
  EXPECT_EQ(local.requests(), 0) << "a public-only fetch reached the loopback server";
}

TEST(PublicNamespaceTest, RunsTheInsideTestsWhereNoUserNamespaceCanBeMade) {
  // The same kind of inside cases, run in a namespace where no user namespace can be made, so
  // yt-dlp's isolated network cannot be built.
  test::runInsidePublicNamespace("PublicWithoutUserNamespacesInside*", {.withoutUserNamespaces = true});
}

class PublicWithoutUserNamespacesInsideTest : public PublicInsideTest {};

TEST_F(PublicWithoutUserNamespacesInsideTest, YtdlpDoesNotRunUnguarded) {
  // A page only yt-dlp can read: its video is in a DASH manifest that the page search ignores.
  test::MediaSite site(kPublicTestHost);
  const std::string mpd = test::readFile(test::Media::get().dashDir / "manifest.mpd");
  site.page("/watch.mpd", test::manifestWithBases(mpd, "@/dash/", "@/dash/"), "application/dash+xml");
  site.page("/watch", test::dashPageHtml("W", "/watch.mpd"));
  auto o = publicOptions(site.url("/watch"));
  o.YTDLP = "/usr/bin/yt-dlp";
  auto r = Fetch(Context::background(), o);
  ASSERT_FALSE(r.ok()) << r->Path;
  // The expected text chains three reasons: yt-dlp is not used, python3 could not start, and no
  // isolated network could be made. Only this part is matched.
  const std::string why =
      "无法隔离 yt-dlp 的网络，不用它解析这个网页：无法启动 python3："
      "无法给它建立隔离的网络（这台电脑不允许建立用户命名空间）";
  EXPECT_NE(r.error().message().find(why), std::string::npos) << r.error().message();
  // A single request: the page search read the page, and yt-dlp never reached the site.
  EXPECT_EQ(site.requests(), 1) << "only our own client may have asked for the page";
  // Where yt-dlp need not be guarded it still runs.
  SetUp();
  // options() instead of publicOptions(): without the public-only rule no isolated network is
  // needed, so yt-dlp runs.
  auto plain = options(site.url("/watch"));
  plain.YTDLP = "/usr/bin/yt-dlp";
  auto fetched = Fetch(Context::background(), plain);
  EXPECT_TRUE(fetched.ok()) << fetched.error().message();
}

}  // namespace
}  // namespace tavo::encoder
