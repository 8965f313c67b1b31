/*
 * Table tests of the text rules for links: which strings count as URLs and as direct media, the
 * display name taken from a URL, the page title and entity decoding, and the choice of a media
 * link sniffed from a page. Each case states its input and the expected output, and a failing
 * check prints that input.
 */
#include "internal/encoder/fetch/link_rules.h"

#include <gtest/gtest.h>

#include "internal/encoder/fetch/page_sniffer.h"

namespace tavo::encoder {
namespace {

// Whitespace is trimmed and case is ignored, and the extension is taken from the path, not the
// query. A trailing slash or a further path segment makes a link not direct. IsURL and directness
// are judged apart, so an ftp link or a local path is still direct media.
TEST(LinkRulesTest, IsURLAndDirectMedia) {
  struct Case {
    const char* text;
    bool url;
    bool direct;
  } cases[] = {
      {" https://a.example/v.mp4 ", true, true},
      {"HTTP://a.example/v.MKV", true, true},
      {"https://a.example/v.mp4?sig=1.m3u8", true, true},
      {"https://a.example/live/INDEX.M3U8", true, true},
      {"https://a.example/d/manifest.mpd", true, true},
      {"https://a.example/watch?v=abc", true, false},
      {"https://a.example/v.mp4/", true, false},
      {"https://a.example/dir.mp4/page", true, false},
      {"https://a.example/x.txt", true, false},
      {"ftp://a.example/v.mp4", false, true},
      {"/local/file.mp4", false, true},
      {"http:///v.mp4", false, true},
      {"http://a.example/%zz.mp4", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsURL(c.text), c.url) << c.text;
    EXPECT_EQ(isDirectMediaURL(c.text), c.direct) << c.text;
  }
  // .m3u8 is not in the extension list, yet .m3u8 URLs above count as direct, so playlists are
  // recognised by a separate rule.
  for (const char* ext : {".mp4", ".mkv", ".mov", ".avi", ".flv", ".ts", ".m4v", ".webm", ".wmv", ".mpg",
                          ".mpeg", ".rmvb", ".rm", ".3gp", ".m2ts", ".f4v"})
    EXPECT_TRUE(isDirectMediaExtension(ext)) << ext;
  EXPECT_FALSE(isDirectMediaExtension(".m3u8"));
}

// The name is the percent-decoded last path segment with only its last extension removed, and the
// query is dropped. Playlist names (index, master, playlist, in any case) and empty paths give "".
// A trailing slash uses the segment before it, so ".../show/ep1/" gives "ep1".
TEST(LinkRulesTest, NameFromURL) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"https://a.example/films/Movie%20One.mp4", "Movie One"},
      {"https://a.example/films/Movie%20One.mp4?x=1", "Movie One"},
      {"https://a.example/live/index.m3u8", ""},
      {"https://a.example/live/Master.M3U8", ""},
      {"https://a.example/live/playlist.m3u8", ""},
      {"https://a.example/", ""},
      {"https://a.example", ""},
      {"https://a.example//", ""},
      {"https://a.example/show/ep1/", "ep1"},
      {"https://a.example/a.b.c.mp4", "a.b.c"},
      {"https://a.example/%E4%B8%AD%E6%96%87.mp4", "中文"},
      {"https://a.example/noext", "noext"},
  };
  for (const auto& c : cases) {
    auto u = app::Url::parse(c.url);
    ASSERT_TRUE(u.ok()) << c.url;
    EXPECT_EQ(nameFromURL(*u), c.name) << c.url;
  }
}

// The tag is matched by prefix in any case, attributes are allowed, and the first title wins. The
// text is trimmed and unescaped.
TEST(LinkRulesTest, PageTitleAndEntities) {
  EXPECT_EQ(pageTitle("<html><TITLE lang=zh>\n  Tom &amp; Jerry  \n</TITLE>"), "Tom & Jerry");
  EXPECT_EQ(pageTitle("<title>a</title><title>b</title>"), "a");
  EXPECT_EQ(pageTitle("<titlebar>x</title>"), "x");
  EXPECT_EQ(pageTitle("<p>no title</p>"), "");
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "字";
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += "字";
  // The cut counts characters, not bytes: each 字 is three UTF-8 bytes, so 100 become 80 (240
  // bytes).
  EXPECT_EQ(pageTitle("<title>" + hundred + "</title>"), eighty);

  // Unescaping is a single pass, so "&amp;lt;" becomes "&lt;" and not "<". Entities that are
  // unknown or lack a semicolon are kept as they are.
  EXPECT_EQ(htmlUnescape("&amp;lt;"), "&lt;");
  EXPECT_EQ(htmlUnescape("a&lt;b&gt;c&quot;d&#39;e&nbsp;f&amp;"), "a<b>c\"d'e f&");
  EXPECT_EQ(htmlUnescape("&copy; &amp"), "&copy; &amp");
}

TEST(SniffTest, Table) {
  const std::string page = "https://site.example/watch/1";
  struct Case {
    const char* name;
    std::string html;
    std::string want;
  } cases[] = {
      {"absolute mp4", R"(<video src="https://cdn.example/v/a.mp4"></video>)", "https://cdn.example/v/a.mp4"},
      {"m3u8 wins over an earlier mp4",
       R"(<a href="https://cdn.example/a.mp4">x</a> <script>u='https://cdn.example/live/x.m3u8?t=1'</script>)",
       "https://cdn.example/live/x.m3u8?t=1"},
      {"escaped slashes", R"({"url":"https:\/\/cdn.example\/v\/b.mp4"})", "https://cdn.example/v/b.mp4"},
      {"unicode escapes", R"({"url":"https:\u002F\u002Fcdn.example\u002Fc.mp4?a=1\u0026b=2"})",
       "https://cdn.example/c.mp4?a=1&b=2"},
      {"html entities", R"(<source src="https://cdn.example/d.mp4?a=1&amp;b=2">)",
       "https://cdn.example/d.mp4?a=1&b=2"},
      {"protocol-relative", R"(<source src="//cdn.example/e.webm">)", "https://cdn.example/e.webm"},
      {"quoted path resolved", R"(<source src='/media/f.mp4'>)", "https://site.example/media/f.mp4"},
      {"capital extension", R"(x https://cdn.example/G.MP4 y)", "https://cdn.example/G.MP4"},
      {"trailing separators cut", R"(x https://cdn.example/h.flv?x=1,; y)", "https://cdn.example/h.flv?x=1"},
      {"nothing", R"(<p>no video here: a.mp3 /x.avi</p>)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff(c.html, page), c.want) << c.name;
}

}  // namespace
}  // namespace tavo::encoder
