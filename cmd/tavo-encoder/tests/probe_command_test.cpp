/*
 * Runs the built binary's probe subcommand as a child process on three kinds of input: a generated
 * clip whose rotation is set in metadata, a file that is not media, and links. Each time it checks
 * the JSON line printed and the exit code.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::cmd {
namespace {

TEST(ProbeCommandTest, RealFileGivesTheProbeEvent) {
  std::string dir = (std::filesystem::temp_directory_path() / "tavo-probe-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is passed.
  ASSERT_TRUE(::mkdtemp(dir.data()));
  const std::string plain = dir + "/plain.mp4", clip = dir + "/clip.mp4";
  auto made = test::run({test::kFFmpegPath, "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                         "testsrc2=size=320x180:duration=1.5", "-f", "lavfi", "-i", "sine=duration=1.5",
                         "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", plain});
  ASSERT_EQ(made.code, 0) << made.err;
  // The stored 320 × 180 stream turned a quarter (a copy writes the display matrix): shown as 180 × 320.
  made = test::run({test::kFFmpegPath, "-v", "error", "-nostdin", "-i", plain, "-c", "copy",
                    "-metadata:s:v:0", "rotate=90", clip});
  ASSERT_EQ(made.code, 0) << made.err;

  auto r = test::run({TAVO_ENCODER_BIN, "probe", clip});
  EXPECT_EQ(r.code, 0) << r.out;
  auto lines = test::lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  auto j = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(j["event"], "probe");
  EXPECT_NEAR(j["duration"].get<double>(), 1.5, 0.1);
  EXPECT_EQ(j["width"], 180);
  EXPECT_EQ(j["height"], 320);
  EXPECT_EQ(j["vcodec"], "h264");
  EXPECT_EQ(j["hdr"], false);
  EXPECT_EQ(j["audio"], true);
  // Keys are printed in sorted order, so "audio" leads and "duration" comes next.
  EXPECT_TRUE(lines[0].starts_with("{\"audio\":true,\"duration\":")) << lines[0];

  std::ofstream(dir + "/broken.mp4") << "not a video";
  auto bad = test::run({TAVO_ENCODER_BIN, "probe", dir + "/broken.mp4"});
  // An unreadable file gives exit code 1 and an error event whose message starts with the ffprobe
  // prefix.
  EXPECT_EQ(bad.code, 1);
  auto e = nlohmann::json::parse(test::lines(bad.out).at(0));
  EXPECT_EQ(e["event"], "error");
  EXPECT_TRUE(e["msg"].get<std::string>().starts_with("ffprobe 失败: ")) << e["msg"];
  std::filesystem::remove_all(dir);
}

TEST(ProbeCommandTest, LinksAreRefusedAsNotLocalFiles) {
  // The entries vary the case of the scheme, add a leading space or a query string, and include
  // schemes that are not web ones; each must be refused.
  for (const char* link : {"http://127.0.0.1:9/clip.mp4", "https://example.com/v.mp4?x=1",
                           " HTTP://example.com/a", "file:///tmp/clip.mp4", "rtmp://127.0.0.1/live/x"}) {
    SCOPED_TRACE(link);
    auto r = test::run({TAVO_ENCODER_BIN, "probe", link});
    EXPECT_EQ(r.code, 1);
    auto lines = test::lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    auto e = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(e["event"], "error");
    // The link is echoed exactly as given, leading space included.
    EXPECT_EQ(e["msg"], std::string("probe 只读本地文件，不接受链接: ") + link);
  }
  // A name with a colon is still a file.
  auto named = test::run({TAVO_ENCODER_BIN, "probe", "/nonexistent/file:clip.mp4"});
  // A colon alone does not make a link: this path reaches ffprobe and fails there instead.
  EXPECT_EQ(named.code, 1);
  EXPECT_NE(named.out.find("ffprobe 失败"), std::string::npos) << named.out;
}

}  // namespace
}  // namespace tavo::cmd
