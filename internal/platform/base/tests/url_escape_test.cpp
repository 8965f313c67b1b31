/*
 * Pins the exact output of the query, path and form escapers against fixed strings, including
 * empty input, multi-byte UTF-8 and the bytes 0x00 and 0xFF.
 */
#include "internal/platform/base/url_escape.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(UrlEscapeTest, QueryEscapeWritesLikeGo) {
  // Only letters, digits and - _ . ~ pass through unchanged. A space becomes + and a literal +
  // becomes %2B, so the two can still be told apart.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"abcXYZ019-_.~", "abcXYZ019-_.~"},
      {"a b", "a+b"},
      {"a+b", "a%2Bb"},
      {"a/b?c=d&e#f", "a%2Fb%3Fc%3Dd%26e%23f"},
      {"100%", "100%25"},
      {"中", "%E4%B8%AD"},
      {std::string("\0\xff", 2), "%00%FF"},
      {"*'()!$,;:@[]", "%2A%27%28%29%21%24%2C%3B%3A%40%5B%5D"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(queryEscape(in), want) << in;
}

TEST(UrlEscapeTest, PathEscapeKeepsTheTextInItsSegments) {
  struct Case {
    std::string in;
    bool keepSlash;
    std::string want;
  };
  const Case cases[] = {
      {"", false, ""},
      {"abcXYZ019-_.~", false, "abcXYZ019-_.~"},
      {"a b+c", false, "a%20b%2Bc"},
      {"../v?x#y", false, "..%2Fv%3Fx%23y"},
      {"seg/480p/0001.ts", true, "seg/480p/0001.ts"},
      {"a b/c%d", true, "a%20b/c%25d"},
      {"中", false, "%E4%B8%AD"},
      {std::string("\0\xff", 2), true, "%00%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(pathEscape(c.in, c.keepSlash), c.want) << c.in;
}

TEST(UrlEscapeTest, FormEncodeSortsKeys) {
  EXPECT_EQ(formEncode({}), "");
  // The map orders the keys error, file, id whatever order they are written in. The space in "dev
  // 1" becomes + and the slash becomes %2F.
  EXPECT_EQ(formEncode({{"id", "dev 1"}, {"file", "a/b.mp4"}, {"error", "出错&了"}}),
            "error=%E5%87%BA%E9%94%99%26%E4%BA%86&file=a%2Fb.mp4&id=dev+1");
}

}  // namespace
}  // namespace tavo
