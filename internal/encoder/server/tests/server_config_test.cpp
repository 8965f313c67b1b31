/*
 * Checks the server settings decoder and the two helpers built on it. A full reply must decode
 * every field, a missing key must leave its default and a wrong type must fail. buildTranscode
 * copies the transcode block, adds the job's tool paths and optional preset, and refuses settings
 * that cannot drive a job. usesWatermark depends on the job's choice and on whether the server has
 * an image.
 */
#include "internal/encoder/server/server_config.h"
#include "internal/platform/process/testing/media_tools.h"

#include <gtest/gtest.h>

namespace tavo::encoder {
namespace {

// The extra "unknown" key must be ignored, and the second rendition sets every optional field so
// that each one is decoded.
const char* kReply = R"({
  "version": "3.2.0", "parse_enabled": true, "has_watermark_image": true, "unknown": [1, 2],
  "watermark": {"enabled": false, "position": "bottom-left", "width_ratio": 0.12, "opacity": 0.8, "margin": 16},
  "transcode": {"mode": "auto", "compress_level": "small", "crf": 23, "preset": "veryfast", "hls_time": 6,
                "audio_bitrate": "128k", "hevc": true, "thumbs": true,
                "renditions": [{"name": "1080p", "height": 1080, "bitrate": "5000k"},
                               {"name": "360p", "height": 360, "bitrate": "800k", "optional": true,
                                "crf": 28, "audio": "64k", "target_mb": 200}]}
})";

TEST(ServerConfigTest, DecodesTheWholeReply) {
  auto c = decodeServerConfig(kReply);
  ASSERT_TRUE(c.ok()) << c.error().message();
  EXPECT_EQ(c->Version, "3.2.0");
  EXPECT_TRUE(c->ParseEnabled);
  EXPECT_TRUE(c->HasWatermarkImage);
  EXPECT_EQ(c->Watermark.Position, "bottom-left");
  EXPECT_DOUBLE_EQ(c->Watermark.WidthRatio, 0.12);
  EXPECT_EQ(c->Watermark.Margin, 16);
  EXPECT_EQ(c->Transcode.HLSTime, 6);
  ASSERT_EQ(c->Transcode.Renditions.size(), 2u);
  const auto& low = c->Transcode.Renditions[1];
  EXPECT_TRUE(low.Optional);
  EXPECT_EQ(low.CRF, 28);
  EXPECT_EQ(low.Audio, "64k");
  EXPECT_EQ(low.TargetMB, 200);
}

// Absent booleans stay false; a quoted number fails decoding, and so does text that is not JSON.
TEST(ServerConfigTest, MissingKeysAreZeroAndWrongTypesFail) {
  auto empty = decodeServerConfig(R"({"transcode":{"renditions":[{"name":"720p","height":720}]}})");
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(empty->Transcode.Thumbs);
  EXPECT_FALSE(empty->Transcode.HEVC);
  EXPECT_FALSE(decodeServerConfig(R"({"transcode":{"hls_time":"6"}})").ok());
  EXPECT_FALSE(decodeServerConfig("<html>").ok());
}

TEST(ServerConfigTest, BuildTranscodeCopiesAndChecks) {
  auto c = decodeServerConfig(kReply).value();
  JobOptions o;
  o.FFmpeg = test::kFFmpegPath;
  o.FFprobe = test::kFFprobePath;
  auto t = buildTranscode(c, o);
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->Preset, "veryfast");
  EXPECT_EQ(t->FFmpeg, test::kFFmpegPath);
  EXPECT_EQ(t->CompressLevel, "small");
  EXPECT_EQ(t->Renditions.size(), 2u);  // the profile narrows later, not here
  EXPECT_TRUE(t->HEVC);
  EXPECT_TRUE(t->Thumbs);

  // A non-empty job preset replaces the server's preset.
  o.Preset = "veryslow";
  EXPECT_EQ(buildTranscode(c, o)->Preset, "veryslow");

  // The rejected cases are an HLS time of zero, no renditions, a name containing a path, and a
  // second name that differs from the first only by case.
  for (auto change : std::vector<std::function<void(ServerConfig&)>>{
           [](ServerConfig& s) { s.Transcode.HLSTime = 0; },
           [](ServerConfig& s) { s.Transcode.Renditions.clear(); },
           [](ServerConfig& s) { s.Transcode.Renditions[0].Name = "../x"; },
           [](ServerConfig& s) { s.Transcode.Renditions[1].Name = "1080P"; },
       }) {
    ServerConfig bad = c;
    change(bad);
    auto r = buildTranscode(bad, o);
    ASSERT_FALSE(r.ok());
    // rfind at position 0 is a prefix test, so each refusal's message must begin with the
    // incomplete-settings text.
    EXPECT_EQ(r.error().message().rfind(config::kIncompleteSettings, 0), 0u);
  }
}

// Watermark.Enabled from the server plays no part; only the job flag and the server's image
// decide.
TEST(ServerConfigTest, WatermarkNeedsTheJobAndTheServersImage) {
  ServerConfig c;
  JobOptions o;
  o.Watermark = true;
  c.Watermark.Enabled = false;
  c.HasWatermarkImage = true;
  EXPECT_TRUE(usesWatermark(c, o));
  c.HasWatermarkImage = false;
  EXPECT_FALSE(usesWatermark(c, o));
  o.Watermark = false;
  c.HasWatermarkImage = true;
  EXPECT_FALSE(usesWatermark(c, o));
}

}  // namespace
}  // namespace tavo::encoder
