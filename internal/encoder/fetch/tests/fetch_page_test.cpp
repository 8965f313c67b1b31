/*
 * Checks how Fetch searches an HTML page for a video address when the link is not media itself. It
 * covers where the address can come from, what happens when the search fails, and yt-dlp being
 * tried before the page search. Each table row goes through fetchFresh, so every row gets its own
 * empty download folder and its own event log.
 */
#include <gtest/gtest.h>

#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/tests/media_site.h"

namespace tavo::encoder {
namespace {

class PageFetchTest : public test::FetchTest {};

TEST_F(PageFetchTest, AddressesFoundInPages) {
  test::MediaSite site;
  // The script holds the address with its slash escaped. The title holds an entity and spaces
  // around it, which must come out decoded and trimmed as "Page & One".
  site.page("/escaped", R"(<title> Page &amp; One </title><script>var u="@\/clip.mp4";</script>)");
  site.page("/relative", R"(<title>Rel</title><video src='/clip.mp4'></video>)");
  // This page offers both an mp4 link and a playlist. The expected address is the playlist, even
  // though the mp4 link comes first in the page.
  site.page("/both", R"(<title>Both</title><a href="@/clip.mp4"></a><script>p="@/hls/index.m3u8"</script>)");
  // The iframe address has ".mp4" only in its query. It is logged as the address found, then that
  // inner page is searched in turn, while the title still comes from the outer page.
  site.page("/outer", R"(<title>Outer</title><iframe src="@/inner?v=.mp4"></iframe>)");
  site.page("/inner", R"(<title>Inner</title><video src="/clip.mp4">)");
  struct Case {
    std::string path;
    std::string found;  // the address logged
    std::string title;
    std::string file;
  } cases[] = {
      {"/escaped", "/clip.mp4", "Page & One", "download.mp4"},
      {"/relative", "/clip.mp4", "Rel", "download.mp4"},
      {"/both", "/hls/index.m3u8", "Both", "download.mp4"},
      {"/outer", "/inner?v=.mp4", "Outer", "download.mp4"},
  };
  for (const auto& c : cases) {
    test::EventLog log;
    auto r = fetchFresh(site.url(c.path), log);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().message();
    EXPECT_EQ(r->Title, c.title) << c.path;
    EXPECT_EQ(r->Path, (dir_ / "src" / c.file).string());
    auto logs = log.logs();
    ASSERT_FALSE(logs.empty());
    // The first log line must name the address that was found, as an absolute address on the site.
    EXPECT_EQ(logs.front(), "在网页里找到视频地址：" + site.url(c.found)) << c.path;
  }
  // The outer page became the Referer of both inner fetches.
  EXPECT_EQ(site.refererOf("/inner"), site.url("/outer"));
  // This holds only because "/outer" is the last table row, so its fetches are the latest to reach
  // "/inner" and "/clip.mp4".
  EXPECT_EQ(site.refererOf("/clip.mp4"), site.url("/outer"));

  SetUp();
  auto o = options(site.url("/relative"));
  // A Referer given in the options takes the place of the page address on the media request.
  o.Referer = "https://given.example/";
  ASSERT_TRUE(Fetch(Context::background(), o).ok());
  EXPECT_EQ(site.refererOf("/clip.mp4"), "https://given.example/");
}

TEST_F(PageFetchTest, NothingFoundAndThirdLevelNotSearched) {
  test::MediaSite site;
  site.page("/empty", "<p>no video</p>");
  // The chain runs p1 → p2 → p3, and only p3 holds a video. Fetching "/p1" must fail just like
  // "/empty", because a page found inside a page found inside a page is not searched.
  site.page("/p1", R"(<a href="@/p2?v=.mp4">)");
  site.page("/p2", R"(<a href="@/p3?v=.mp4">)");
  site.page("/p3", R"(<video src="@/clip.mp4">)");
  site.page("/gone", "missing", "text/html");
  for (const char* path : {"/empty", "/p1"}) {
    auto r = Fetch(Context::background(), options(site.url(path)));
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().message(), "没有在这个网页里找到视频") << path;
  }
  auto r = Fetch(Context::background(), options(site.url("/nowhere")));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "链接返回 HTTP 404");
}

TEST_F(PageFetchTest, YtDlpFirstThenPageSearch) {
  test::MediaSite site;
  site.page(
      "/watch",
      R"(<html><head><title>Clip Page</title></head><body><video src="/clip.mp4"></video></body></html>)");
  site.page("/empty", "<html><head><title>E</title></head><body>nothing</body></html>");
  auto o = options(site.url("/watch"));
  // Setting YTDLP makes yt-dlp run before the page search. Its output file name starts with
  // "ytdl.", which shows which path produced the result.
  o.YTDLP = "/usr/bin/yt-dlp";
  auto r = Fetch(Context::background(), o);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(std::filesystem::path(r->Path).filename().string().substr(0, 5), "ytdl.");
  EXPECT_FALSE(r->Title.empty());
  EXPECT_EQ(events_.logs().front(), "解析网页视频");
  // Progress reported from the yt-dlp run never reaches 1.0.
  for (const auto& e : events_.named("progress")) EXPECT_LE(e["p"].get<double>(), 0.999);

  SetUp();
  auto empty = options(site.url("/empty"));
  empty.YTDLP = "/usr/bin/yt-dlp";
  auto failed = Fetch(Context::background(), empty);
  ASSERT_FALSE(failed.ok());
  const std::string& msg = failed.error().message();
  // When both yt-dlp and the page search fail, the message is the page-search text with a detail
  // added inside full-width brackets.
  EXPECT_TRUE(msg.starts_with("没有在这个网页里找到视频（") && msg.ends_with("）") && msg.size() > 40) << msg;
}

}  // namespace
}  // namespace tavo::encoder
