// Sources whose stored pixels are not square (DVD, DV, 1440-wide broadcast and camcorder frames):
// every rendition, the cover and the sprite sheets must show the picture in the source's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "internal/platform/json/record_reader.h"
#include "internal/transcode/encode.h"
#include "internal/transcode/testing/picture_shape.h"
#include "internal/transcode/tests/media.h"

namespace tavo::transcode {
namespace {

using test::PictureShape;
using test::Scratch;

// A four-second clip from lavfi at the stored size, with the pixel shape set (unless empty) and
// the codec given (the file's extension picks the container).
void makeAnamorphic(const std::string& path, const std::string& size, const std::string& sar,
                    const std::vector<std::string>& codec) {
  std::vector<std::string> args{"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25:duration=4",
                                "-f", "lavfi", "-i", "sine=frequency=440:duration=4"};
  if (!sar.empty()) args.insert(args.end(), {"-vf", "setsar=" + sar});
  args.insert(args.end(), codec.begin(), codec.end());
  args.push_back(path);
  test::ffmpeg(args);
}

// The picture's shape as shown differs from `shown` by no more than rounding each side to even.
void expectShape(const std::optional<PictureShape>& picture, double shown, const std::string& what) {
  ASSERT_TRUE(picture) << what;
  EXPECT_NEAR(picture->shown(), shown, 2.0 / static_cast<double>(picture->Height) * shown)
      << what << ": " << picture->Width << "x" << picture->Height << " pixels " << picture->SARNum << ":"
      << picture->SARDen;
}

const std::vector<std::string> kMpeg2{"-c:v", "mpeg2video", "-b:v", "3M", "-c:a", "mp2"};
// Key frames every second, as cameras write them: a cover is taken from the second one.
const std::vector<std::string> kH264{"-c:v", "libx264",  "-preset", "ultrafast", "-g",
                                     "25",   "-pix_fmt", "yuv420p", "-c:a",      "aac"};
const std::vector<std::string> kDV{"-c:v",      "dvvideo", "-pix_fmt", "yuv420p", "-c:a",
                                   "pcm_s16le", "-ar",     "48000",    "-ac",     "2"};

TEST(PixelShapeTest, EncodedRenditionsCoverAndSheetsShowTheSourceShape) {
  Scratch dir("shape");
  test::ffmpeg({"-f", "lavfi", "-i", "color=c=white:size=64x32", "-frames:v", "1", "-f", "image2", "-c:v",
                "png", dir / "wm.img"});
  const struct Case {
    const char* file;
    const char* size;
    const char* sar;  // as the clip is made; a DV clip keeps the shape its encoder gives
    std::vector<std::string> codec;
    int64_t shownWidth, shownHeight;
    std::vector<std::string> renditions;
    bool watermark;
    bool rotated;  // remuxed with a quarter turn: the shown width becomes the height
  } cases[] = {
      {"dvd.vob", "720x576", "64/45", kMpeg2, 1024, 576, {"180p 320x180", "120p 214x120"}, false, false},
      {"dvd.mpg", "720x480", "32/27", kMpeg2, 854, 480, {"180p 320x180", "120p 214x120"}, false, false},
      // A DV capture kept in H.264: 654.5 wide, so the tiles are not exactly the shown shape
      // and the sheet would name a pixel shape of its own unless it is made square.
      {"marked capture.mkv",
       "720x480",
       "10/11",
       kH264,
       654,
       480,
       {"180p 246x180", "120p 164x120"},
       true,
       false},
      {"broadcast.m2ts",
       "1440x1080",
       "4/3",
       kH264,
       1920,
       1080,
       {"180p 320x180", "120p 214x120"},
       false,
       false},
      {"camcorder.dv", "720x576", "", kDV, 768, 576, {"180p 240x180", "120p 160x120"}, false, false},
      {"turned.mp4", "720x576", "64/45", kH264, 576, 1024, {"180p 180x320", "120p 120x214"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const double shown = static_cast<double>(c.shownWidth) / static_cast<double>(c.shownHeight);
    makeAnamorphic(dir / c.file, c.size, c.sar, c.codec);
    if (c.rotated) {
      test::ffmpeg(
          {"-i", dir / c.file, "-c", "copy", "-metadata:s:v:0", "rotate=90", dir / "turned copy.mp4"});
      std::filesystem::rename(dir / "turned copy.mp4", dir / c.file);
    }
    auto source = ProbeFile(nullptr, test::smallSettings().FFprobe, dir / c.file);
    ASSERT_TRUE(source.ok()) << source.error().message();
    EXPECT_FALSE(source->squarePixels());

    EncodeOptions opt;
    opt.Transcode = test::smallSettings();
    opt.Transcode.Thumbs = true;
    if (c.watermark) {
      Watermark wm;
      wm.Image = dir / "wm.img";
      wm.WidthRatio = 0.2;
      wm.Opacity = 0.5;
      opt.Watermark = wm;
    }
    auto r = Encode(nullptr, dir / c.file, dir / "out", nullptr, opt);
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r->Width, c.shownWidth);
    EXPECT_EQ(r->Height, c.shownHeight);

    std::vector<std::string> renditions;
    for (const auto& v : r->Variants) {
      renditions.push_back(v.Name + " " + std::to_string(v.Width) + "x" + std::to_string(v.Height));
      const auto picture = test::pictureShape(test::servePlaylist(*r, v.Name));
      expectShape(picture, shown, v.Name);
      if (!picture) continue;
      EXPECT_TRUE(picture->squarePixels()) << v.Name;
      EXPECT_EQ(picture->Width, v.Width) << v.Name;
      EXPECT_EQ(picture->Height, v.Height) << v.Name;
    }
    EXPECT_EQ(renditions, c.renditions);

    // A picture reader ignores the pixel shape a JPEG names: the pixels themselves are square.
    const auto cover = test::pictureShape(r->Dir + "/cover.jpg");
    expectShape(cover, shown, "cover");
    if (cover) {
      EXPECT_TRUE(cover->squarePixels());
      EXPECT_EQ(cover->Width, std::min<int64_t>(640, c.shownWidth));
    }
    Thumbs th;
    ASSERT_TRUE(json::decodeText(r->Thumbs, th).ok()) << r->Thumbs;
    EXPECT_NEAR(static_cast<double>(th.Width) / static_cast<double>(th.Height), shown,
                2.0 / static_cast<double>(th.Height) * shown);
    const auto sheet = test::pictureShape(r->Dir + "/thumbs/000.jpg");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->squarePixels()) << sheet->SARNum << ":" << sheet->SARDen;
    EXPECT_EQ(sheet->Width, th.Width * th.Cols);
    EXPECT_EQ(sheet->Height, th.Height * th.Rows);
  }
}

// A copied top keeps the source's stream, and with it the pixel shape the player reads from
// the stream; the renditions scaled beside it must show the same shape, or the picture changes
// when the player switches between them. Some files name the shape only in their container.
TEST(PixelShapeTest, CopiedTopAndScaledRenditionsShowOneShape) {
  Scratch dir("shape");
  makeAnamorphic(dir / "broadcast.m2ts", "1440x1080", "4/3", kH264);
  makeAnamorphic(dir / "plain.mp4", "1440x1080", "", kH264);
  test::ffmpeg({"-i", dir / "plain.mp4", "-c", "copy", "-aspect", "16:9", dir / "container only.mp4"});
  config::Rendition full;
  full.Name = "1080p";
  full.Height = 1080;
  full.Bitrate = "50M";
  EncodeOptions opt;
  opt.Transcode = test::smallSettings();
  opt.Transcode.Mode = "auto";
  opt.Transcode.Renditions = {full, opt.Transcode.Renditions.back()};
  for (const char* file : {"broadcast.m2ts", "container only.mp4"})
    for (const char* mode : {"default", "original"}) {
      SCOPED_TRACE(std::string(file) + ", " + mode);
      opt.Profile.Mode = mode;
      auto r = Encode(nullptr, dir / file, dir / "out", nullptr, opt);
      ASSERT_TRUE(r.ok()) << r.error().message();
      ASSERT_EQ(r->Variants.size(), std::string(mode) == "original" ? 1u : 2u);
      const auto& top = r->Variants[0];
      EXPECT_EQ(top.Name, "1080p");
      EXPECT_TRUE(top.Copy);
      EXPECT_EQ(top.Width, 1920);
      EXPECT_EQ(top.Height, 1080);
      const auto copied = test::pictureShape(test::servePlaylist(*r, top.Name));
      expectShape(copied, 16.0 / 9, top.Name);
      if (copied) {
        EXPECT_EQ(copied->Width, 1440);
      }
      for (std::size_t i = 1; i < r->Variants.size(); ++i) {
        const auto& v = r->Variants[i];
        EXPECT_EQ(v.Name + " " + std::to_string(v.Width) + "x" + std::to_string(v.Height), "120p 214x120");
        expectShape(test::pictureShape(test::servePlaylist(*r, v.Name)), 16.0 / 9, v.Name);
      }
    }

  // An HEVC source kept as it is, in fragmented MP4.
  makeAnamorphic(
      dir / "dvd.mkv", "720x576", "64/45",
      {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-c:a", "aac"});
  opt.Profile.Mode = "original";
  auto r = Encode(nullptr, dir / "dvd.mkv", dir / "out", nullptr, opt);
  ASSERT_TRUE(r.ok()) << r.error().message();
  ASSERT_EQ(r->Variants.size(), 1u);
  EXPECT_EQ(r->Variants[0].Name + " " + std::to_string(r->Variants[0].Width) + "x" +
                std::to_string(r->Variants[0].Height),
            "hevc576p 1024x576");
  expectShape(test::pictureShape(test::servePlaylist(*r, "hevc576p")), 16.0 / 9, "hevc576p");
}

}  // namespace
}  // namespace tavo::transcode
