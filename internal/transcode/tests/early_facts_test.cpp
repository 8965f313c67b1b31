#include "internal/transcode/early_facts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "internal/platform/process/find_executable.h"
#include "internal/transcode/tests/media.h"

namespace tavo::transcode {
namespace {

using test::Scratch;
namespace fs = std::filesystem;

const std::string kEarlyKey = "0123456789abcdef";

// One encrypted TS rendition as the encode leaves it, with one-second segments.
void encryptedRendition(const Scratch& dir, const std::string& name) {
  test::makeClip(dir / "in.mp4", 320, 180, 2.2);
  fs::create_directories(dir / ("out/" + name));
  test::writeText(dir / "enc.key", kEarlyKey);
  test::writeText(dir / "enc.keyinfo", "key\n" + (dir / "enc.key") + "\n");
  const std::string folder = dir / ("out/" + name);
  test::ffmpeg({"-i", dir / "in.mp4", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-f", "hls",
                "-hls_time", "1", "-hls_playlist_type", "vod", "-hls_key_info_file", dir / "enc.keyinfo",
                "-hls_segment_filename", folder + "/%05d.ts", folder + "/index.m3u8"});
}

std::vector<Output> planOf(std::initializer_list<std::pair<const char*, const char*>> outputs) {
  std::vector<Output> plan;
  for (auto [name, codec] : outputs) plan.push_back({name, codec, 320, 180});
  return plan;
}

bool anyClearCopy(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().string().ends_with(".plain.ts")) return true;
  return false;
}

TEST(EarlyFactsTest, SegmentOnDiskIsDescribedOnceAndOnlyForThatFile) {
  Scratch dir;
  encryptedRendition(dir, "180p");
  const std::string folder = dir / "out/180p";
  const std::string ffprobe = process::findExecutable("ffprobe");

  EarlyFacts early(nullptr, ffprobe, dir / "out", kEarlyKey, true,
                   planOf({{"180p", "h264"}, {"hevc180p", "hevc"}}));
  early.finish();

  auto first = firstSegmentOf(folder, test::readText(folder + "/index.m3u8"));
  ASSERT_TRUE(first);
  auto taken = early.take("180p", *first);
  ASSERT_TRUE(taken);
  const SegmentFacts direct = describeSegment(nullptr, ffprobe, *first, kEarlyKey, true);
  EXPECT_EQ(taken->Codecs, "avc1.42E00C,mp4a.40.2");  // ultrafast is Constrained Baseline
  EXPECT_EQ(taken->Codecs, direct.Codecs);
  EXPECT_GE(taken->StartTime, 0);
  EXPECT_EQ(taken->StartTime, direct.StartTime);
  EXPECT_FALSE(anyClearCopy(folder));
  // Another rendition's name, or an fMP4 one, gets nothing.
  EXPECT_FALSE(early.take("hevc180p", *first));
  EXPECT_FALSE(early.take("120p", *first));

  // The file was rewritten after it was read: what was learnt no longer holds.
  std::ofstream(first->Path, std::ios::binary | std::ios::app) << std::string(16, '\0');
  auto changed = firstSegmentOf(folder, test::readText(folder + "/index.m3u8"));
  ASSERT_TRUE(changed);
  EXPECT_FALSE(early.take("180p", *changed));
}

TEST(EarlyFactsTest, WhatCannotBeReadGivesNothing) {
  Scratch dir;
  encryptedRendition(dir, "180p");
  const std::string folder = dir / "out/180p";
  const std::string ffprobe = process::findExecutable("ffprobe");

  // A playlist that lists no segment yet, or one whose file is missing, is no first segment.
  EXPECT_FALSE(firstSegmentOf(folder, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n"));
  EXPECT_FALSE(firstSegmentOf(folder, "#EXTM3U\n#EXTINF:1,\n99999.ts\n"));

  // The wrong key decrypts to nothing: no codec, no start, and no clear copy left behind.
  auto first = firstSegmentOf(folder, test::readText(folder + "/index.m3u8"));
  ASSERT_TRUE(first);
  const SegmentFacts wrong = describeSegment(nullptr, ffprobe, *first, "fedcba9876543210", true);
  EXPECT_EQ(wrong.Codecs, "");
  EXPECT_FALSE(anyClearCopy(folder));

  // No rendition folder yet: finishing right away waits on nothing.
  EarlyFacts none(nullptr, ffprobe, dir / "missing", kEarlyKey, true, planOf({{"180p", "h264"}}));
  none.finish();
  EXPECT_FALSE(none.take("180p", *first));
}

}  // namespace
}  // namespace tavo::transcode
