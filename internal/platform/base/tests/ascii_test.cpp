/*
 * Tests the ASCII helpers against inputs where locale-aware folding or UTF-8 bytes could differ.
 */
#include "internal/platform/base/ascii.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(AsciiTest, LowerCasesOnlyAsciiLetters) {
  struct Case {
    std::string_view in, want;
  };
  const Case cases[] = {
      {"HTTP://Example.COM", "http://example.com"},
      {"", ""},
      {"@[`{", "@[`{"},              // the neighbours of A-Z and a-z stay
      {"ÀÉ视频.MP4", "ÀÉ视频.mp4"},  // UTF-8 bytes are never touched
      {"\xC0\xD0", "\xC0\xD0"},      // Latin-1 capitals, which std::tolower folds under a Latin-1 locale
  };
  for (const auto& c : cases) EXPECT_EQ(toLowerAscii(c.in), c.want) << c.in;
}

TEST(AsciiTest, ComparesIgnoringCase) {
  struct Case {
    std::string_view a, b;
    bool equal, starts, ends;
    std::size_t found;
  };
  const Case cases[] = {
      {"Content-Length", "content-length", true, true, true, 0},
      {"HTTPS://x", "https://", false, true, false, 0},
      {"video.M3U8?x", ".m3u8", false, false, false, 5},
      {"clip.MP4", ".mp4", false, false, true, 4},
      {"ab", "abc", false, false, false, std::string_view::npos},
      {"", "", true, true, true, 0},
      {"x", "", false, true, true, 0},
      {"Ä", "ä", false, false, false, std::string_view::npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalsIgnoreAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(startsWithIgnoreAsciiCase(c.a, c.b), c.starts) << c.a << " / " << c.b;
    EXPECT_EQ(endsWithIgnoreAsciiCase(c.a, c.b), c.ends) << c.a << " / " << c.b;
    EXPECT_EQ(findIgnoreAsciiCase(c.a, c.b), c.found) << c.a << " / " << c.b;
  }
}

TEST(AsciiTest, TrimsAsciiSpaceOnly) {
  struct Case {
    std::string_view in, want;
  };
  const Case cases[] = {
      {" \t\r\n\v\fa b\f\v\n\r\t ", "a b"},
      {"   ", ""},
      {"", ""},
      {"\xE3\x80\x80x\xE3\x80\x80", "\xE3\x80\x80x\xE3\x80\x80"},  // ideographic space is not ASCII
      {std::string_view("\0x\0", 3), std::string_view("\0x\0", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(trimAsciiSpace(c.in), c.want);
}

}  // namespace
}  // namespace tavo
