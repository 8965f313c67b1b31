#include "internal/transcode/stills.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "internal/transcode/probe.h"
#include "internal/transcode/tests/media.h"

namespace tavo::transcode {
namespace {

namespace fs = std::filesystem;

// A tool that writes the start of a JPEG and then fails, as on a full disk or a kill.
const char* kCutShort =
    "#!/bin/sh\nfor a; do last=$a; done\nprintf '\\377\\330\\377cut' > \"$last\"\nexit 1\n";

TEST(StillsTest, CoverUnderItsNameOnlyWhenWhole) {
  test::Scratch dir("stills");
  test::makeClip(dir / "in.mp4", 320, 240, 1, false);
  auto settings = test::smallSettings();
  auto probe = ProbeFile(nullptr, settings.FFprobe, dir / "in.mp4");
  ASSERT_TRUE(probe.ok()) << probe.error().message();

  ASSERT_FALSE(Cover(nullptr, dir / "in.mp4", dir / "cover.jpg", 1, settings, *probe));
  const std::string whole = test::readText(dir / "cover.jpg");
  ASSERT_GT(whole.size(), 4u);
  EXPECT_EQ(whole.substr(whole.size() - 2), "\xff\xd9");  // ends with the end-of-image marker
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);

  fs::remove(dir / "cover.jpg");
  test::writeText(dir / "cut-ffmpeg", kCutShort);
  ::chmod((dir / "cut-ffmpeg").c_str(), 0755);
  settings.FFmpeg = dir / "cut-ffmpeg";
  EXPECT_TRUE(Cover(nullptr, dir / "in.mp4", dir / "cover.jpg", 1, settings, *probe));
  EXPECT_FALSE(fs::exists(dir / "cover.jpg"));
  EXPECT_FALSE(fs::exists(dir / "cover.part.jpg"));
}

TEST(StillsTest, CoverFromTheStartWhenItsMomentHasNoPicture) {
  // One second of picture under six of sound: a third of the sound is past the last frame.
  test::Scratch dir("stills");
  test::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1", "-f", "lavfi", "-i",
                "sine=duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", dir / "in.mp4"});
  auto settings = test::smallSettings();
  auto probe = ProbeFile(nullptr, settings.FFprobe, dir / "in.mp4");
  ASSERT_TRUE(probe.ok()) << probe.error().message();
  EXPECT_FALSE(Cover(nullptr, dir / "in.mp4", dir / "cover.jpg", 6, settings, *probe));
  EXPECT_GT(fs::file_size(dir / "cover.jpg"), 0u);
  EXPECT_FALSE(fs::exists(dir / "cover.part.jpg"));
}

}  // namespace
}  // namespace tavo::transcode
