/*
 * Table tests for link extraction and for the checks CleanTaskURL applies, including each error
 * text.
 */
#include "internal/app/task_url.h"

#include <gtest/gtest.h>

namespace tavo::app {
namespace {

using List = std::vector<std::string>;

TEST(ExtractURLsTest, Table) {
  struct Case {
    const char* name;
    std::string text;
    List want;
  } cases[] = {
      {"full-width comma ends the link",
       "看这个 https://a.example/v/movie.mp4，很好看",
       {"https://a.example/v/movie.mp4"}},
      {"capital scheme kept as written", "HTTPS://A.example/x", {"HTTPS://A.example/x"}},
      {"8 bytes is not a link", "http://a", {}},
      {"9 bytes is", "http://ab", {"http://ab"}},
      {"repeat listed once at first place",
       "http://b.example/1 http://c.example/2 http://b.example/1",
       {"http://b.example/1", "http://c.example/2"}},
      {"no-break space splits", "http://a.example/x\u00a0more", {"http://a.example/x"}},
      {"ideographic space splits", "http://a.example/x\u3000more", {"http://a.example/x"}},
      {"zero-width space dropped", "http://a.exa\u200bmple/x", {"http://a.example/x"}},
      {"BOM dropped", "\ufeffhttp://a.example/y", {"http://a.example/y"}},
      {"trailing full stop", "see http://a.example/x.", {"http://a.example/x"}},
      {"closing parenthesis and bracket", "(http://a.example/x)] ", {"http://a.example/x"}},
      {"stripped repeatedly", "http://a.example/x?!.;", {"http://a.example/x"}},
      {"link inside a token", "链接:https://a.example/p", {"https://a.example/p"}},
      {"first of http and https wins", "xhttps://a.example/http://b", {"https://a.example/http://b"}},
      {"quote ends", "\"http://a.example/q\"tail", {"http://a.example/q"}},
      {"angle bracket ends", "<http://a.example/q>", {"http://a.example/q"}},
      {"Chinese quote ends", "\u201chttp://a.example/q\u201d", {"http://a.example/q"}},
      {"Chinese bracket ends", "【http://a.example/q】", {"http://a.example/q"}},
      {"no link", "ftp://a.example/x plain text", {}},
      {"line breaks split",
       "http://a.example/1\nhttp://a.example/2\r\n",
       {"http://a.example/1", "http://a.example/2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractURLs(c.text), c.want) << c.name;
}

TEST(CleanTaskURLTest, Table) {
  std::string long2000 = "http://a.example/" + std::string(2000 - 17, 'x');
  struct Case {
    std::string text;
    std::string want;  // the link, or the error
    bool ok;
  } cases[] = {
      {"  https://a.example/v.mp4  ", "https://a.example/v.mp4", true},
      {"分享 https://a.example/v.mp4，复制打开", "https://a.example/v.mp4", true},
      {"", "链接为空或太长", false},
      {"   ", "链接为空或太长", false},
      {long2000, long2000, true},
      {long2000 + "y", "链接为空或太长", false},
      {"ftp://a.example/x", "只支持 http / https 链接", false},
      {"a.example/x y", "链接里不能有空格或换行", false},
      {"a.example/\x7f", "链接里不能有空格或换行", false},
      {"a.example/x", "只支持 http / https 链接", false},
      {"http://", "只支持 http / https 链接", false},
      {"http:%zz", "只支持 http / https 链接", false},
      {"http:\\\\evil.example\\x", "只支持 http / https 链接", false},
      {"http://user@a.example/", "链接里不能带账号密码", false},
      {"http://user:pw@a.example/", "链接里不能带账号密码", false},
      {"http://localhost/x", "不能下载内网地址的视频", false},
      {"http://LOCALHOST:8080/x", "不能下载内网地址的视频", false},
      {"http://nas.local/x", "不能下载内网地址的视频", false},
      {"http://box.LAN/x", "不能下载内网地址的视频", false},
      {"http://svc.internal/x", "不能下载内网地址的视频", false},
      {"http://[::1]/x", "不能下载内网地址的视频", false},
      {"http://[::1]:81/x", "不能下载内网地址的视频", false},
      {"http://[fe80::1%25eth0]/x", "不能下载内网地址的视频", false},
      {"http://127.0.0.1/x", "不能下载内网地址的视频", false},
      {"http://100.64.1.1/x", "不能下载内网地址的视频", false},
      {"http://198.19.0.1/x", "不能下载内网地址的视频", false},
      {"http://198.20.0.1/x", "http://198.20.0.1/x", true},
      {"http://[::ffff:10.0.0.1]/x", "不能下载内网地址的视频", false},
      {"http://[64:ff9b::7f00:1]/x", "不能下载内网地址的视频", false},
      // A name is not resolved here, and a non-strict numeric form is a name.
      {"http://127.1/x", "http://127.1/x", true},
      {"http://a.example:99999/x", "http://a.example:99999/x", true},
      {"http://a.example:8x/x", "只支持 http / https 链接", false},
      {"http://a b.example/", "链接里不能有空格或换行", false},
  };
  // Bracketed IPv6, zoned, IPv4-mapped and NAT64 hosts are all refused. "127.1" is accepted
  // because it is not a strict literal and names are not resolved.
  for (const auto& c : cases) {
    auto r = CleanTaskURL(c.text);
    if (c.ok) {
      // On an unexpected failure, the error message is printed to help locate the case.
      ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message();
      EXPECT_EQ(*r, c.want);
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      // Failures are compared by exact message, so changing an error text means changing these
      // cases too.
      EXPECT_EQ(r.error().message(), c.want) << c.text;
    }
  }
}

}  // namespace
}  // namespace tavo::app
