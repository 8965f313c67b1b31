// A 16:9 DVD frame (720 × 576 stored, pixels 64:45 wide) through the built tavo-encoder against
// the stand-in server: what it registers and what a player fetches show the picture at 16:9.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/road_fixture.h"
#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/platform/process/testing/media_tools.h"
#include "internal/transcode/testing/picture_shape.h"

namespace tavo::cmd {
namespace {

using Json = nlohmann::json;

const std::string kEncoder = TAVO_ENCODER_BIN;
constexpr const char* kSession = "shape-session-5d1e";

class PixelShapeRoadTest : public test::RoadFixture {
 protected:
  // The clip is 4 seconds of 720 × 576 MPEG-2 whose setsar filter marks pixels 64:45 wide, cut
  // into 2-second segments for renditions 360 and 240 lines high.
  void SetUp() override {
    startRoad("shape-road", kSession, settings(2, R"([{"name": "360p", "height": 360, "bitrate": "600k"},
                              {"name": "240p", "height": 240, "bitrate": "400k"}])"),
              "film.vob", "720x576", 4,
              {"-vf", "setsar=64/45", "-c:v", "mpeg2video", "-b:v", "3M", "-c:a", "mp2"});
  }
};

TEST_F(PixelShapeRoadTest, DvdFrameIsRegisteredAndServedAtItsShownShape) {
  auto probed = test::run({kEncoder, "probe", clip()});
  ASSERT_EQ(probed.code, 0) << probed.out << probed.err;
  const Json probe = Json::parse(probed.out);
  // Probe reports the shown width: 720 × 64 / 45 = 1024, with the height unchanged at 576.
  EXPECT_EQ(probe["width"], 1024) << probed.out;
  EXPECT_EQ(probe["height"], 576) << probed.out;

  auto done = test::run({kEncoder, "run", "-server", apiURL(), "-work", work(), "-ffmpeg", test::kFFmpegPath,
                         "-ffprobe", test::kFFprobePath, clip()},
                        {{"TAVO_SESSION", kSession}});
  ASSERT_EQ(done.code, 0) << done.out << done.err;
  const auto lines = events(done.out);
  ASSERT_EQ(lines.back()["event"], "done") << done.out;
  for (const auto& e : lines) {
    if (e["event"] == "encoded") {
      // Widths follow the 16:9 shown shape, not the stored 5:4. 360 × 16 / 9 = 640, and 240 × 16 /
      // 9 = 426.67 is listed as 426.
      EXPECT_EQ(e["renditions"], Json::parse(R"(["360p 640x360", "240p 426x240"])"));
    }
  }

  const std::string vid = lines.back()["vid"];
  auto video = state().store.get(vid);
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  // The registration carries the same 1024 × 576 the probe reported.
  EXPECT_EQ(video->Registration["width"], 1024);
  EXPECT_EQ(video->Registration["height"], 576);

  // What the player fetches: each rendition's playlist with its key, the cover and a sheet.
  for (const char* name : {"360p", "240p"}) {
    const auto picture = test::pictureShape(state().store.folder(vid) + "/" + name + "/index.m3u8");
    ASSERT_TRUE(picture) << name;
    // Each rendition must hold square pixels, so its stored size alone gives the shape, and that
    // shape must lie within 0.02 of 16/9 ≈ 1.778.
    EXPECT_TRUE(picture->squarePixels()) << name;
    EXPECT_NEAR(picture->shown(), 16.0 / 9, 0.02) << name << " " << picture->Width << "x" << picture->Height;
  }
  const auto cover = test::pictureShape(state().store.folder(vid) + "/cover.jpg");
  ASSERT_TRUE(cover);
  // The cover is 640 × 360, the size of the 360p rendition.
  EXPECT_EQ(cover->Width, 640);
  EXPECT_EQ(cover->Height, 360);
  const auto sheet = test::pictureShape(state().store.folder(vid) + "/thumbs/000.jpg");
  ASSERT_TRUE(sheet);
  // The first thumbnail sheet must be 1600 × 900, also a 16:9 shape.
  EXPECT_EQ(sheet->Width, 1600);
  EXPECT_EQ(sheet->Height, 900);
}

}  // namespace
}  // namespace tavo::cmd
