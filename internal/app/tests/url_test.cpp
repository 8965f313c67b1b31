/*
 * Runs Url::parse over a table of links, each with the scheme, host, hostname, decoded path, raw
 * query and user flag it must give. It then checks that a link with backslashes after "http:" is
 * kept as opaque text, and that malformed links are refused.
 */
#include "internal/app/url.h"

#include <gtest/gtest.h>

namespace tavo::app {
namespace {

TEST(UrlTest, Parts) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    const char* hostname;
    const char* path;
    const char* query;
    bool user;
  } cases[] = {
      {"HTTP://A.example:80/p%20q?x=1#f", "http", "A.example:80", "A.example", "/p q", "x=1", false},
      {"https://[::1]:8443/a", "https", "[::1]:8443", "::1", "/a", "", false},
      {"http://[fe80::1%25eth0]/", "http", "[fe80::1%eth0]", "fe80::1%eth0", "/", "", false},
      {"http://u:p@h@x.example/", "http", "x.example", "x.example", "/", "", true},
      {"http://@x.example/", "http", "x.example", "x.example", "/", "", true},
      {"http:///x", "http", "", "", "/x", "", false},
      {"//cdn.example/v.mp4", "", "cdn.example", "cdn.example", "/v.mp4", "", false},
      {"/rel/v.mp4?q", "", "", "", "/rel/v.mp4", "q", false},
      {"http://a.example/?", "http", "a.example", "a.example", "/", "", false},
  };
  for (const auto& c : cases) {
    auto u = Url::parse(c.text);
    ASSERT_TRUE(u.ok()) << c.text << ": " << u.error().message();
    EXPECT_EQ(u->scheme, c.scheme) << c.text;
    EXPECT_EQ(u->host, c.host) << c.text;
    EXPECT_EQ(u->hostname(), c.hostname) << c.text;
    EXPECT_EQ(u->path, c.path) << c.text;
    EXPECT_EQ(u->rawQuery, c.query) << c.text;
    EXPECT_EQ(u->hasUser, c.user) << c.text;
  }
}

// With no "/" after "http:", the backslashes never start an authority, so no host is taken from
// them.
TEST(UrlTest, OpaqueAndRefused) {
  auto opaque = Url::parse("http:\\\\evil.example\\x");
  ASSERT_TRUE(opaque.ok());
  EXPECT_TRUE(opaque->host.empty());
  EXPECT_EQ(opaque->opaque, "\\\\evil.example\\x");

  // Among these, "%41" fails as an escaped ASCII byte in a host, "8x" as a port, "[::1/" for its
  // missing "]", and "1a:b" for the colon in its first segment.
  for (const char* bad : {":x", "http://a.example/%zz", "http://a.example/%4", "http://[::1/",
                          "http://a.example:8x/", "http://a b/", "http://a\\b/", "http://a.example/\n",
                          "http://x%41.example/", "http://a.example/#%zz", "1a:b"})
    EXPECT_FALSE(Url::parse(bad).ok()) << bad;
  // Non-ASCII bytes may be escaped in a host.
  EXPECT_TRUE(Url::parse("http://%E4%B8%AD.example/").ok());
}

}  // namespace
}  // namespace tavo::app
