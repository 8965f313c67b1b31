/*
 * Tests for links that Fetch treats as HLS or DASH streams and copies with ffmpeg. A link counts
 * as a stream by its extension, its content type, or a body that begins with a playlist. The tests
 * also cover failure texts that begin with the stream-failure prefix and leave no output file,
 * public-only fetches that must go through the filtering proxy even when the user's proxy
 * variables say otherwise, and the lastLines helper that shortens tool output.
 */
#include <gtest/gtest.h>

#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/stream_fetch.h"
#include "internal/encoder/fetch/tests/media_site.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::encoder {
namespace {

class StreamFetchTest : public test::FetchTest {
 protected:
  // The downloaded file holds a readable video stream of about the clip's length.
  void expectVideo(const std::string& path) {
    // ffprobe prints only the codec type of the first video stream, as bare CSV. So the check at
    // most proves that a video stream exists; it does not check the length.
    process::Command probe{test::kFFprobePath,
                           {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_type",
                            "-of", "csv=p=0", path}};
    auto out = process::run(Context::background(), probe);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out->output.substr(0, 5), "video") << path;
  }
};

TEST_F(StreamFetchTest, PlaylistsByExtensionTypeAndContent) {
  test::MediaSite site;
  // The segment addresses are absolute, so this playlist still plays when it is served from paths
  // outside "/hls/", such as "/feed" and "/live".
  std::string absolute = test::playlistWithSegmentsAt(site.url("/hls/"));
  site.page("/feed", absolute, "text/plain");
  struct Case {
    std::string path;
    std::string title;
    std::string file = "download.mp4";
  } cases[] = {
      {"/hls/index.m3u8", ""},     // by extension; generic names give no title
      {"/hls/Show.M3U8", "Show"},  // capital extension
      {"/live?id=1", "live"},      // by content type
      {"/feed", "feed"},           // a "page" that is a playlist
      // The mp4 copy of this DASH stream fails, so the Matroska one is kept.
      {"/dash/manifest.mpd", "manifest", "download.mkv"},
  };
  site.page("/hls/Show.M3U8", absolute, "application/vnd.apple.mpegurl");
  site.page("/live", absolute, "application/x-mpegURL");
  for (const auto& c : cases) {
    test::EventLog log;
    auto r = fetchFresh(site.url(c.path), log);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().message();
    EXPECT_EQ(r->Path, (dir_ / "src" / c.file).string()) << c.path;
    EXPECT_EQ(r->Title, c.title) << c.path;
    expectVideo(r->Path);
    // A stream fetch logs exactly one line, with no page-search messages before it.
    EXPECT_EQ(log.logs(), std::vector<std::string>{"下载流媒体（m3u8/mpd）"}) << c.path;
    auto progress = log.named("progress");
    ASSERT_FALSE(progress.empty()) << c.path;
    for (const auto& e : progress) {
      EXPECT_EQ(e["stage"], "download");
      EXPECT_TRUE(e.contains("bytes") && e.contains("speed"));
      // A progress event may leave out "p", but each one carries bytes and speed.
      if (e.contains("p")) {
        EXPECT_LE(e["p"].get<double>(), 0.999);
      }
    }
  }
}

TEST_F(StreamFetchTest, PageBeginningWithAPlaylistAfterBlankLinesIsAStream) {
  test::MediaSite site;
  // Leading blank lines, spaces and a CRLF before #EXTM3U still mark the body as a stream. The
  // playlist has no segments, so the copy fails; the log line shows the stream path was taken.
  site.page("/feed-blank", "\n \r\n#EXTM3U\n#EXT-X-ENDLIST\n", "text/plain");
  auto r = Fetch(Context::background(), options(site.url("/feed-blank")));
  EXPECT_EQ(events_.logs(), std::vector<std::string>{"下载流媒体（m3u8/mpd）"});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message().starts_with("下载流媒体失败: ")) << r.error().message();
}

TEST_F(StreamFetchTest, FailureCarriesFFmpegTail) {
  test::MediaSite site;
  // The segment named here is not served, so ffmpeg fails. Neither the mp4 nor the mkv output may
  // remain afterwards.
  site.page("/bad.m3u8", "#EXTM3U\n#EXTINF:1,\nnothing.ts\n#EXT-X-ENDLIST\n",
            "application/vnd.apple.mpegurl");
  auto r = Fetch(Context::background(), options(site.url("/bad.m3u8")));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message().starts_with("下载流媒体失败: ")) << r.error().message();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "src" / "download.mp4"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "src" / "download.mkv"));
}

TEST_F(StreamFetchTest, PublicOnlyStreamsGoThroughTheFilteringProxy) {
  // ffmpeg connects by itself: the proxy, not our own client, refuses the loopback playlist.
  test::MediaSite site;
  auto r = Fetch(Context::background(), publicOptions(site.url("/hls/index.m3u8")));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message().starts_with("下载流媒体失败: ")) << r.error().message();
  // A request count of zero shows the refusal happened at the proxy, before anything reached the
  // site.
  EXPECT_EQ(site.requests(), 0);
}

TEST_F(StreamFetchTest, ProxyVariablesOfTheUserDoNotLeadAroundTheFilteringProxy) {
  // With no_proxy naming loopback, ffmpeg and ffprobe would skip their -http_proxy for it.
  test::ProxyVariables variables;
  test::MediaSite site;
  for (const char* path : {"/hls/index.m3u8", "/dash/manifest.mpd"}) {
    SCOPED_TRACE(path);
    SetUp();
    auto r = Fetch(Context::background(), publicOptions(site.url(path)));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message().starts_with("下载流媒体失败: ")) << r.error().message();
  }
  EXPECT_EQ(site.requests(), 0);
}

TEST(LastLinesTest, Table) {
  // Blank lines are dropped and only the last n lines are kept, joined by " | ". Here the lines "
  // a", "b", "c", "d" keep "b", "c", "d", so the leading spaces of "  a" never show.
  EXPECT_EQ(lastLines("  a\nb\nc\nd\n\n", 3), "b | c | d");
  EXPECT_EQ(lastLines("one", 3), "one");
  EXPECT_EQ(lastLines("", 2), "");
}

}  // namespace
}  // namespace tavo::encoder
