/*
 * Tests resolveLocation, which turns a Location header into an absolute URL against the URL that
 * was requested.
 */
#include "internal/platform/http/location.h"

#include <gtest/gtest.h>

#include "internal/platform/http/http_error.h"

namespace tavo::http {
namespace {

// Relative paths resolve against the base's directory /a/b/, a lone query replaces only the query,
// a scheme-relative reference keeps http, a space becomes %20, and an absolute URL of another
// scheme such as ftp comes back as given.
TEST(LocationTest, ResolvesAgainstTheRequestedUrl) {
  const std::string base = "http://video.example.com/a/b/page.html?q=1";
  const std::pair<std::string, std::string> cases[] = {
      {"/target", "http://video.example.com/target"},
      {"next.mp4", "http://video.example.com/a/b/next.mp4"},
      {"../up.mp4", "http://video.example.com/a/up.mp4"},
      {"?page=2", "http://video.example.com/a/b/page.html?page=2"},
      {"//cdn.example.net/x.mp4", "http://cdn.example.net/x.mp4"},
      {"https://other.example.org:8443/y?sig=abc", "https://other.example.org:8443/y?sig=abc"},
      {"/with space.mp4", "http://video.example.com/with%20space.mp4"},
      {"ftp://files.example.com/x", "ftp://files.example.com/x"},
  };
  for (const auto& [location, want] : cases) {
    Result<std::string> got = resolveLocation(base, location);
    ASSERT_TRUE(got.ok()) << location << ": " << got.error().message();
    EXPECT_EQ(*got, want) << location;
  }
}

// An empty Location and an unclosed IPv6 bracket both fail, with kBadUrl as the kind.
TEST(LocationTest, RefusesWhatIsNoAddress) {
  for (std::string location : {"", "http://[::1"}) {
    Result<std::string> got = resolveLocation("http://example.com/", location);
    ASSERT_FALSE(got.ok()) << location << " -> " << *got;
    ASSERT_NE(got.error().find<HttpError>(), nullptr);
    EXPECT_EQ(got.error().find<HttpError>()->kind, HttpError::Kind::kBadUrl);
  }
}

}  // namespace
}  // namespace tavo::http
