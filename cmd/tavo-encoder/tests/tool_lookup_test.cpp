/*
 * Checks two lookups: defaultBin returns an installed tool's path or, failing that, the bare name;
 * resolveTool searches only for bare names, returning paths, empty input and unfound names
 * unchanged.
 */
#include "cmd/tavo-encoder/tool_lookup.h"

#include <gtest/gtest.h>

namespace tavo::cmd {
namespace {

TEST(ToolLookupTest, FindsInstalledToolsAndFallsBackToTheBareName) {
  EXPECT_EQ(defaultBin("tavo-no-such-tool"), "tavo-no-such-tool");
  std::string sh = defaultBin("sh");
  // Either path is accepted, since systems place sh in one or both.
  EXPECT_TRUE(sh == "/usr/bin/sh" || sh == "/bin/sh") << sh;
}

TEST(ToolLookupTest, BareNamesResolveThroughTheSearchPathOnly) {
  EXPECT_EQ(resolveTool("./ffmpeg"), "./ffmpeg");
  EXPECT_EQ(resolveTool("/opt/x/ffmpeg"), "/opt/x/ffmpeg");
  EXPECT_EQ(resolveTool(""), "");
  EXPECT_EQ(resolveTool("tavo-no-such-tool"), "tavo-no-such-tool");
  EXPECT_EQ(resolveTool("sh").front(), '/');
}

}  // namespace
}  // namespace tavo::cmd
