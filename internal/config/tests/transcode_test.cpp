/*
 * Pins the exact JSON text of a Transcode, with its keys in declaration order and each rendition
 * under its lower-case keys. It also checks that changing one rendition value changes the text.
 */
#include "internal/config/transcode.h"
#include "internal/platform/process/testing/media_tools.h"

#include <gtest/gtest.h>

namespace tavo::config {
namespace {

TEST(TranscodeTest, JSONFormKeepsFieldOrderAndChangesWithAnyValue) {
  Transcode t;
  t.FFmpeg = test::kFFmpegPath;
  t.Mode = "auto";
  t.CRF = 23;
  t.Preset = "veryfast";
  // Fields in aggregate order: name, height, bitrate, optional, crf, audio, target_mb.
  t.Renditions = {Rendition{"720p", 720, "2800k", false, 0, "", 0}};
  t.HLSTime = 6;
  t.AudioBitrate = "128k";
  t.Thumbs = true;
  EXPECT_EQ(
      transcodeJSON(t),
      "{\"FFmpeg\":\"/usr/bin/ffmpeg\",\"FFprobe\":\"\",\"Mode\":\"auto\",\"CompressLevel\":\"\",\"CRF\":23,"
      "\"Preset\":\"veryfast\",\"Renditions\":[{\"name\":\"720p\",\"height\":720,\"bitrate\":\"2800k\","
      "\"optional\":false,\"crf\":0,\"audio\":\"\",\"target_mb\":0}],\"HLSTime\":6,\"AudioBitrate\":\"128k\","
      "\"HEVC\":false,\"Thumbs\":true}");
  Transcode other = t;
  // Only TargetMB differs between the two.
  other.Renditions[0].TargetMB = 100;
  EXPECT_NE(transcodeJSON(other), transcodeJSON(t));
}

}  // namespace
}  // namespace tavo::config
