/*
 * Runs checkRenditionNames on name lists that must pass or fail, and checks that each refusal's
 * message starts with the incomplete-settings text.
 */
#include "internal/config/rendition_names.h"

#include <gtest/gtest.h>

namespace tavo::config {
namespace {

// Only the names matter to the check; each rendition gets height 720.
std::vector<Rendition> named(std::vector<std::string> names) {
  std::vector<Rendition> out;
  for (auto& n : names) {
    Rendition r;
    r.Name = n;
    r.Height = 720;
    out.push_back(r);
  }
  return out;
}

TEST(RenditionNamesTest, OnlyPlainDistinctFolderNamesPass) {
  struct Case {
    std::vector<std::string> names;
    bool ok;
  } cases[] = {
      {{"1080p", "720p", "hevc-480p", "low.v2"}, true},
      {{"中文"}, true},
      {{""}, false},
      {{"a/b"}, false},
      {{"a\\b"}, false},
      {{".."}, false},
      {{"."}, false},
      {{"x..y"}, false},
      {{"tab\there"}, false},
      {{std::string("nul\0x", 5)}, false},
      {{"720p", "720P"}, false},
      {{"Thumbs"}, false},
      {{"thumbs"}, false},
  };
  // The length-5 string keeps its NUL byte, a control character, so it must fail.
  for (const auto& c : cases) {
    Error err = checkRenditionNames(named(c.names));
    EXPECT_EQ(err.ok(), c.ok) << ::testing::PrintToString(c.names);
    if (!c.ok) {
      // rfind from position 0 can only match at the start, so this tests a prefix.
      EXPECT_EQ(err.message().rfind("服务器返回的转码设置不完整", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace tavo::config
