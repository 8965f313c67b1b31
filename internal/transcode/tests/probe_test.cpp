/*
 * Checks how a source is probed. ProbeFile runs ffprobe on a path and reads its report into a
 * Probe. parseProbe reads a report given as JSON text together with a file size, so most rules can
 * be tested on hand-written reports. Tests that need real media make it with ffmpeg's lavfi
 * sources in a Scratch folder, then check fields, refusals and error messages. Refused playlists,
 * indexes and still pictures are checked by their error (a RefusedFormat naming the format, or
 * kPictureRefusal) and, through OpenWatch, by the referenced file staying unopened.
 */
#include "internal/transcode/probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "internal/platform/process/run.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/testing/joined_clip.h"
#include "internal/transcode/tests/media.h"

namespace tavo::transcode {
namespace {

using test::Scratch;

const std::string& ffprobe() {
  // Read once and kept for the whole run, so every ProbeFile call here uses the ffprobe that
  // smallSettings takes from PATH.
  static const std::string path = test::smallSettings().FFprobe;
  return path;
}

// The field order the video stream's own report gives.
std::string fieldOrder(const std::string& file) {
  // Runs ffprobe itself rather than ProbeFile, to show the field_order the stream's own report
  // claims. On failure the empty string makes the callers' starts_with checks fail. The CSV line
  // can end in a newline, so callers match only its start.
  process::Command cmd;
  cmd.program = ffprobe();
  cmd.args = {"-v",      "error", "-select_streams", "v:0", "-show_entries", "stream=field_order", "-of",
              "csv=p=0", file};
  auto out = process::run(nullptr, cmd);
  return out.ok() ? out->output : std::string();
}

TEST(ProbeTest, RealFiles) {
  Scratch dir;
  test::makeClip(dir / "plain.mp4", 320, 240, 2);
  test::makeClip(dir / "silent.mp4", 160, 90, 1, false);
  // The copy keeps the coded 320×240 stream and only adds a rotation tag, so the probe must report
  // the shown size swapped.
  test::ffmpeg({"-i", dir / "plain.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90", dir / "rotated.mp4"});
  test::makeClip(
      dir / "hdr.mp4", 160, 96, 1, false,
      {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-pix_fmt",
       "yuv420p10le", "-color_trc", "smpte2084", "-color_primaries", "bt2020", "-colorspace", "bt2020nc"});

  auto p = ProbeFile(nullptr, ffprobe(), dir / "plain.mp4");
  ASSERT_TRUE(p.ok()) << p.error().message();
  EXPECT_NEAR(p->Duration, 2, 0.1);
  EXPECT_EQ(p->VCodec, "h264");
  EXPECT_EQ(p->PixFmt, "yuv420p");
  EXPECT_EQ(p->Width, 320);
  EXPECT_EQ(p->Height, 240);
  EXPECT_TRUE(p->HasAudio);
  EXPECT_GT(p->VBitrate, 0);
  EXPECT_DOUBLE_EQ(p->FPS, 25);
  // -1 is what this file gives, where the only video stream is also the first.
  EXPECT_EQ(p->VideoIndex, -1);
  EXPECT_FALSE(p->HDR);

  auto silent = ProbeFile(nullptr, ffprobe(), dir / "silent.mp4");
  ASSERT_TRUE(silent.ok());
  EXPECT_FALSE(silent->HasAudio);

  auto rotated = ProbeFile(nullptr, ffprobe(), dir / "rotated.mp4");
  ASSERT_TRUE(rotated.ok());
  // Either sign of the quarter turn is accepted; only the swapped shown size is pinned.
  EXPECT_TRUE(rotated->Rotation == 90 || rotated->Rotation == 270) << rotated->Rotation;
  EXPECT_EQ(rotated->displayWidth(), 240);
  EXPECT_EQ(rotated->displayHeight(), 320);

  // A 10-bit HEVC stream tagged with the smpte2084 transfer and BT.2020 primaries must read as
  // HDR.
  auto hdr = ProbeFile(nullptr, ffprobe(), dir / "hdr.mp4");
  ASSERT_TRUE(hdr.ok());
  EXPECT_TRUE(hdr->HDR);
  EXPECT_EQ(hdr->VCodec, "hevc");
  EXPECT_EQ(hdr->PixFmt, "yuv420p10le");
}

TEST(ProbeTest, CoverArtBeforeTheVideo) {
  // ffmpeg's own muxers put cover art last, other writers put it first.
  auto p = parseProbe(R"({"streams":[
      {"index":0,"codec_type":"video","codec_name":"mjpeg","width":600,"height":600,"disposition":{"attached_pic":1}},
      {"index":1,"codec_type":"audio"},
      {"index":2,"codec_type":"video","codec_name":"h264","pix_fmt":"yuv420p","width":320,"height":240},
      {"index":3,"codec_type":"video","codec_name":"vp9","width":8,"height":8}]})",
                      0);
  // The attached picture at index 0 is skipped and the VP9 stream after the H.264 is ignored. The
  // H.264 stream is then mapped by its absolute index 2, and videoLabel is the same map in
  // brackets.
  ASSERT_TRUE(p.ok()) << p.error().message();
  EXPECT_EQ(p->VCodec, "h264");
  EXPECT_EQ(p->Width, 320);
  EXPECT_EQ(p->videoMap(), "0:2");
  EXPECT_EQ(p->videoLabel(), "[0:2]");
  // With the real video first, the map uses the first video stream by type, 0:v:0.
  auto first =
      parseProbe(R"({"streams":[{"index":0,"codec_type":"video","codec_name":"h264","width":4,"height":2},
      {"index":1,"codec_type":"video","codec_name":"mjpeg","width":6,"height":6,"disposition":{"attached_pic":1}}]})",
                 0);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->videoMap(), "0:v:0");
}

TEST(ProbeTest, RefusedFiles) {
  Scratch dir;
  test::writeText(dir / "empty.mp4", "");
  // 4096 copies of one byte, which match no format ffprobe knows.
  test::writeText(dir / "junk.mp4", std::string(4096, '\x5a'));
  test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", dir / "tone.m4a"});

  // Both fail inside ffprobe, so the message starts with the fixed failure prefix and carries
  // ffprobe's own Invalid data text.
  for (const char* name : {"empty.mp4", "junk.mp4"}) {
    auto p = ProbeFile(nullptr, ffprobe(), dir / name);
    ASSERT_FALSE(p.ok()) << name;
    EXPECT_EQ(p.error().message().rfind("ffprobe 失败: ", 0), 0u) << p.error().message();
    EXPECT_NE(p.error().message().find("Invalid data"), std::string::npos) << p.error().message();
  }
  auto audio = ProbeFile(nullptr, ffprobe(), dir / "tone.m4a");
  ASSERT_FALSE(audio.ok());
  // An audio-only file probes without error in ffprobe, but is refused for having no video stream.
  EXPECT_EQ(audio.error().message(), kNoVideoStream);

  // A program path that cannot start fails before any report, with its own message prefix.
  auto missing = ProbeFile(nullptr, "/nonexistent/ffprobe", dir / "tone.m4a");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message().rfind("ffprobe 失败: 无法启动 ffprobe", 0), 0u)
      << missing.error().message();
}

TEST(ProbeTest, PathsThatLookLikeOptionsOrProtocols) {
  Scratch dir;
  test::makeClip(dir / "-clip.mp4", 160, 90, 1, false);
  test::makeClip(dir / "file:x.mp4", 160, 90, 1, false);
  // The names are passed relative to the folder, so a leading dash or a file: prefix reaches the
  // probe as written. The old working directory is put back right after the two probes.
  char old[4096];
  ASSERT_TRUE(::getcwd(old, sizeof old));
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  auto dash = ProbeFile(nullptr, ffprobe(), "-clip.mp4");
  auto scheme = ProbeFile(nullptr, ffprobe(), "file:x.mp4");
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_TRUE(dash.ok()) << dash.error().message();
  EXPECT_TRUE(scheme.ok()) << scheme.error().message();
}

TEST(ProbeTest, FilesThatNameOtherFilesAreRefusedUnread) {
  // A private video of the user's, and "videos" that would make ffprobe read it.
  Scratch dir;
  std::filesystem::create_directories(dir / "home/clips");
  std::filesystem::create_directories(dir / "watched/show");
  const std::string video = dir / "home/video.ts";
  test::makeClip(video, 160, 90, 1, false, {"-c:v", "libx264", "-preset", "ultrafast", "-f", "mpegts"});
  test::makeClip(dir / "home/clips/shot1.jpg", 160, 90, 0.04, false, {"-frames:v", "1"});
  const std::string hls = "#EXTM3U\n#EXT-X-TARGETDURATION:7\n#EXTINF:7.0,\n";
  const struct Case {
    const char* file;
    std::string text;
    std::string watched;
    const char* format;
  } cases[] = {
      {"watched/url.mp4", hls + "file://" + video + "\n", video, "hls"},
      {"watched/absolute.mp4", hls + video + "\n", video, "hls"},
      {"watched/show/relative.mp4", hls + "../../home/video.ts\n#EXT-X-ENDLIST\n", video, "hls"},
      {"watched/list.mp4", "ffconcat version 1.0\nfile '" + video + "'\n", video, "concat"},
      {"watched/manifest.mpd",
       "<?xml version=\"1.0\"?><MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
       "profiles=\"urn:mpeg:dash:profile:isoff-live:2011\" type=\"static\"><BaseURL>file://" +
           video + "</BaseURL></MPD>",
       video, "dash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::writeText(dir / c.file, c.text);
    // watch.opens() must stay 0, which shows the probe refused the file without reading the video
    // it names.
    test::OpenWatch watch(c.watched);
    auto p = ProbeFile(nullptr, ffprobe(), dir / c.file);
    // p->Format is streamed only when the probe wrongly succeeds.
    ASSERT_FALSE(p.ok()) << p->Format;
    const auto* refused = p.error().find<RefusedFormat>();
    ASSERT_TRUE(refused) << p.error().message();
    EXPECT_EQ(refused->Name, c.format);
    EXPECT_EQ(p.error().message(), "这个文件是播放列表或索引（" + std::string(c.format) +
                                       "），会读取电脑上别的文件，不能当作视频");
    EXPECT_EQ(watch.opens(), 0);
  }

  // An image-sequence pattern in a name would read the numbered pictures beside it.
  std::filesystem::copy_file(dir / "home/clips/shot1.jpg", dir / "home/clips/shot%d.jpg");
  test::OpenWatch watch(dir / "home/clips/shot1.jpg");
  auto pattern = ProbeFile(nullptr, ffprobe(), dir / "home/clips/shot%d.jpg");
  ASSERT_FALSE(pattern.ok());
  EXPECT_TRUE(pattern.error().is<RefusedFormat>()) << pattern.error().message();
  EXPECT_EQ(pattern.error().message(),
            "这个文件是播放列表或索引（image2），会读取电脑上别的文件，不能当作视频");
  EXPECT_EQ(watch.opens(), 0);

  // The private video itself still probes as mpegts, so the refusals come from the files that name
  // it, not from the video.
  auto clip = ProbeFile(nullptr, ffprobe(), video);
  ASSERT_TRUE(clip.ok()) << clip.error().message();
  EXPECT_EQ(clip->Format, "mpegts");
}

TEST(ProbeTest, StillPicturesAreRefusedAsPictures) {
  // ffmpeg finds a photo by its name (image2) or by its bytes (a picture pipe), and would read
  // it as a one-frame video.
  Scratch dir;
  const struct Case {
    const char* file;
    int width, height;
    const char* format;
  } cases[] = {
      {"photo.jpg", 320, 240, "image2"},  // larger than ffmpeg's first look at its bytes
      {"icon.jpg", 32, 24, "jpeg_pipe"},  // whole within it
      {"photo.jpeg", 320, 240, "image2"},    {"photo.png", 320, 240, "png_pipe"},
      {"photo.webp", 320, 240, "webp_pipe"}, {"photo.bmp", 320, 240, "bmp_pipe"},
      {"photo.tiff", 320, 240, "tiff_pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // One frame of 0.04 s, written as a picture whose extension picks the image format.
    test::makeClip(dir / c.file, c.width, c.height, 0.04, false, {"-frames:v", "1"});
    auto p = ProbeFile(nullptr, ffprobe(), dir / c.file);
    ASSERT_FALSE(p.ok()) << p->Format;
    EXPECT_EQ(p.error().message(), kPictureRefusal);
    const auto* refused = p.error().find<RefusedFormat>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Name, c.format);
  }
  // Renamed as a video it is found by its bytes; a percent sign that numbers no frame makes
  // no sequence.
  for (const char* name : {"holiday.mp4", "photo-100%.jpg", "photo-100%%d.jpg"}) {
    SCOPED_TRACE(name);
    std::filesystem::copy_file(dir / "photo.jpg", dir / name);
    auto copy = ProbeFile(nullptr, ffprobe(), dir / name);
    ASSERT_FALSE(copy.ok());
    EXPECT_EQ(copy.error().message(), kPictureRefusal);
  }
}

TEST(ProbeTest, FieldsFrameRatesStartsAndSinglePictures) {
  // Real files of each kind: what the probe tells of their pictures and their time lines.
  Scratch dir;
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
  // Appends b after a, so the shared H.264 options come after each case's own.
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct Case {
    std::string file;
    std::vector<std::string> make;  // after the picture's input
    // single marks one picture with no sound, which must be refused like a photo; a two-frame MP4
    // or a five-frame GIF is accepted.
    bool interlaced, variable, single;
    double delay;
  } cases[] = {
      {"plain.mp4", h264, false, false, false, 0},
      {"tff.ts",
       with({"-vf", "tinterlace=mode=interleave_top", "-flags", "+ilme+ildct", "-x264-params",
             "interlaced=1:tff=1"},
            h264),
       true, false, false, 0},
      {"dvd.mpg",
       {"-vf", "tinterlace=mode=interleave_top", "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1"},
       true,
       false,
       false,
       0},
      {"progressive.mpg", {"-c:v", "mpeg2video"}, false, false, false, 0},
      // Interlaced frames in containers that say the stream is progressive: their flags tell.
      {"flagged.mkv",
       with({"-vf", "tinterlace=mode=interleave_top", "-flags", "+ilme+ildct", "-x264-params",
             "interlaced=1:tff=1", "-field_order", "progressive"},
            h264),
       true, false, false, 0},
      {"flagged.mov",
       {"-vf", "tinterlace=mode=interleave_top", "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1",
        "-field_order", "progressive"},
       true,
       false,
       false,
       0},
      // Every third frame dropped and the rest kept at their times: 17 frames at a base rate of 25.
      {"dropped.mp4", with({"-vf", "select='not(eq(mod(n\\,3)\\,2))'", "-fps_mode", "vfr"}, h264), false,
       true, false, 0},
      {"one.mp4", with({"-frames:v", "1"}, h264), false, false, true, 0},
      {"one.mkv", with({"-frames:v", "1"}, h264), false, false, true, 0},
      {"two.mp4", with({"-frames:v", "2"}, h264), false, false, false, 0},
      {"one.gif", {"-frames:v", "1"}, false, false, true, 0},
      {"five.gif", {"-frames:v", "5"}, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = {"-f", "lavfi", "-i", "testsrc2=size=160x96:rate=25:duration=1"};
    args.insert(args.end(), c.make.begin(), c.make.end());
    args.push_back(dir / c.file);
    test::ffmpeg(args);
    auto p = ProbeFile(nullptr, ffprobe(), dir / c.file);
    if (c.single) {
      ASSERT_FALSE(p.ok());
      EXPECT_EQ(p.error().message(), kPictureRefusal);
      continue;
    }
    ASSERT_TRUE(p.ok()) << p.error().message();
    EXPECT_EQ(p->Interlaced, c.interlaced);
    // variableRate is judged from RFrameRate and FPS, both printed on failure. The dropped clip's
    // 17 frames in one second, at a base rate of 25, must read as variable.
    EXPECT_EQ(p->variableRate(), c.variable) << p->RFrameRate << " " << p->FPS;
    EXPECT_NEAR(p->VideoDelay, c.delay, 0.05);
  }
  // Those two really hide their fields from the stream's own report.
  for (const char* file : {"flagged.mkv", "flagged.mov"})
    EXPECT_TRUE(fieldOrder(dir / file).starts_with("progressive")) << file;
  // One picture with a song plays as long as the song; a picture after its sound starts late.
  test::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25", "-frames:v", "1", dir / "cover.jpg"});
  // A single cover picture muxed with a 3 s tone: Frames is 1, yet the probe accepts it and takes
  // the tone's length.
  test::ffmpeg({"-i", dir / "cover.jpg", "-f", "lavfi", "-i", "sine=duration=3", "-c:v", "libx264",
                "-pix_fmt", "yuv420p", "-c:a", "aac", dir / "song.mp4"});
  auto song = ProbeFile(nullptr, ffprobe(), dir / "song.mp4");
  ASSERT_TRUE(song.ok()) << song.error().message();
  EXPECT_EQ(song->Frames, 1);
  EXPECT_NEAR(song->Duration, 3, 0.1);
  // -itsoffset 2 applies to the next input, the picture, so the video starts 2 s after the sound
  // and VideoDelay reads 2.
  test::ffmpeg({"-f", "lavfi", "-i", "sine=duration=3", "-itsoffset", "2", "-f", "lavfi", "-i",
                "testsrc2=size=160x90:rate=25:duration=1", "-map", "1:v", "-map", "0:a", "-c:v", "libx264",
                "-c:a", "aac", dir / "late.mkv"});
  auto late = ProbeFile(nullptr, ffprobe(), dir / "late.mkv");
  ASSERT_TRUE(late.ok()) << late.error().message();
  EXPECT_NEAR(late->VideoDelay, 2, 0.1);
}

TEST(ProbeTest, InterlacingAfterTheStartAndFramesHiddenByAnEditList) {
  // What the stream's own report misses: pictures that turn interlaced after a progressive
  // start, and frames that a lossless trim keeps but its edit list hides.
  Scratch dir;
  const std::vector<std::string> h264 = {"-c:v",     "libx264", "-preset", "ultrafast",
                                         "-pix_fmt", "yuv420p", "-g",      "25"};
  // Writes a testsrc2 clip at the given rate and length, followed by the given output options.
  auto part = [&](const std::string& name, int rate, int seconds, std::vector<std::string> more) {
    std::vector<std::string> args = {
        "-f", "lavfi", "-i",
        "testsrc2=size=160x96:rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds)};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(dir / name);
    test::ffmpeg(args);
  };
  // setfield=tff marks the woven frames top field first, and +ilme+ildct has the encoder code them
  // as interlaced.
  const std::vector<std::string> interlace = {"-vf", "tinterlace=mode=interleave_top,setfield=tff", "-flags",
                                              "+ilme+ildct"};
  part("advert.ts", 25, 2, h264);
  auto x264 = interlace;
  x264.insert(x264.end(), {"-x264-params", "interlaced=1:tff=1"});
  x264.insert(x264.end(), h264.begin(), h264.end());
  part("programme.ts", 50, 4, x264);
  // joinClips puts the interlaced programme after a progressive advert, so the interlacing starts
  // part-way through.
  ASSERT_TRUE(test::joinClips({dir / "advert.ts", dir / "programme.ts"}, dir / "tv.ts"));
  part("titles.vob", 25, 1, {"-c:v", "mpeg2video"});
  auto mpeg2 = interlace;
  mpeg2.insert(mpeg2.end(), {"-top", "1", "-c:v", "mpeg2video"});
  part("film.vob", 50, 3, mpeg2);
  ASSERT_TRUE(test::joinClips({dir / "titles.vob", dir / "film.vob"}, dir / "dvd.vob"));
  auto bframes = h264;
  // The later -preset fast overrides ultrafast, since ffmpeg takes the last value given, so this
  // encode uses B-frames.
  bframes.insert(bframes.end(), {"-preset", "fast"});
  part("whole.mp4", 25, 6, bframes);
  // -ss before -i with stream copy cuts at 1.5 s, between the key frames that come every 25
  // frames. The MP4 keeps the earlier frames and hides them with an edit list.
  test::ffmpeg({"-ss", "1.5", "-i", dir / "whole.mp4", "-c", "copy", dir / "trimmed.mp4"});
  const struct Case {
    std::string file;
    bool interlaced, hidden;
  } cases[] = {
      {"advert.ts", false, false}, {"tv.ts", true, false},      {"titles.vob", false, false},
      {"dvd.vob", true, false},    {"whole.mp4", false, false}, {"trimmed.mp4", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto p = ProbeFile(nullptr, ffprobe(), dir / c.file);
    ASSERT_TRUE(p.ok()) << p.error().message();
    EXPECT_EQ(p->Interlaced, c.interlaced);
    EXPECT_EQ(p->HidesFrames, c.hidden);
  }
  // The joined files' own reports call them progressive.
  for (const char* file : {"tv.ts", "dvd.vob"})
    EXPECT_TRUE(fieldOrder(dir / file).starts_with("progressive")) << file;
}

TEST(ProbeTest, PixelShapeGivesTheShownSize) {
  // A 720 × 576 stream; the shown width is the stored one times the pixel shape, rounded to even.
  struct Case {
    const char* what;
    std::string fields;  // added to the stream's keys
    int64_t num, den, displayWidth, displayHeight;
  } cases[] = {
      {"16:9 DVD", R"("sample_aspect_ratio":"64:45")", 64, 45, 1024, 576},
      {"4:3 PAL DV", R"("sample_aspect_ratio":"16:15")", 16, 15, 768, 576},
      {"654.5 rounds to even", R"("sample_aspect_ratio":"10:11")", 10, 11, 654, 576},
      {"rotated: the shown width becomes the height",
       R"("sample_aspect_ratio":"64:45","side_data_list":[{"rotation":-90}])", 64, 45, 576, 1024},
      {"square", R"("sample_aspect_ratio":"1:1")", 1, 1, 720, 576},
      {"absent", R"("index":0)", 1, 1, 720, 576},
      {"unknown", R"("sample_aspect_ratio":"0:1")", 1, 1, 720, 576},
      {"not available", R"("sample_aspect_ratio":"N/A")", 1, 1, 720, 576},
      {"zero height", R"("sample_aspect_ratio":"64:0")", 1, 1, 720, 576},
      {"negative", R"("sample_aspect_ratio":"-64:45")", 1, 1, 720, 576},
      {"not a ratio", R"("sample_aspect_ratio":"64/45")", 1, 1, 720, 576},
      {"trailing junk", R"("sample_aspect_ratio":"64:45:1")", 1, 1, 720, 576},
      {"a number", R"("sample_aspect_ratio":1.42)", 1, 1, 720, 576},
      {"absurdly wide", R"("sample_aspect_ratio":"1000:1")", 1, 1, 720, 576},
      {"absurdly narrow", R"("sample_aspect_ratio":"1:1000")", 1, 1, 720, 576},
      {"out of range", R"("sample_aspect_ratio":"99999999999999999999:1")", 1, 1, 720, 576},
  };
  for (const auto& c : cases) {
    auto p = parseProbe(
        R"({"streams":[{"codec_type":"video","codec_name":"mpeg2video","width":720,"height":576,)" +
            c.fields + "}]}",
        0);
    ASSERT_TRUE(p.ok()) << c.what << ": " << p.error().message();
    EXPECT_EQ(p->SARNum, c.num) << c.what;
    EXPECT_EQ(p->SARDen, c.den) << c.what;
    EXPECT_EQ(p->Width, 720) << c.what;
    EXPECT_EQ(p->displayWidth(), c.displayWidth) << c.what;
    EXPECT_EQ(p->displayHeight(), c.displayHeight) << c.what;
    EXPECT_EQ(p->squarePixels(), c.num == c.den) << c.what;
  }
}

// Worked: -90 in side data reads as 270, and without side data the rotate tag gives 180. inf, nan,
// 1e400 and 1/0 all read as 0. With no stream rate, the video rate is the format's 500000 less
// 128000 for an audio stream whose own rate is N/A, giving 372000. With no format rate either, it
// is 1,000,000 bytes × 8 / 8 s = 1,000,000, less the audio's 64000, giving 936000.
TEST(ProbeTest, ReportFields) {
  struct Case {
    const char* what;
    std::string json;
    int64_t fileSize;
    int64_t rotation, vbitrate;
    double duration, fps;
  } cases[] = {
      {"side data -90 reads as 270",
       R"({"format":{"duration":"10"},"streams":[{"codec_type":"video","codec_name":"h264","width":4,"height":2,
           "bit_rate":"1000","side_data_list":[{"rotation":-90},{"displaymatrix":"x"}]}]})",
       0, 270, 1000, 10, 0},
      {"rotate tag when no side data",
       R"({"streams":[{"codec_type":"video","codec_name":"h264","width":4,"height":2,"tags":{"rotate":"180"},
           "avg_frame_rate":"30000/1001"}]})",
       0, 180, 0, 0, 30000.0 / 1001},
      {"non-finite numbers are 0",
       R"({"format":{"duration":"inf","bit_rate":"nan"},"streams":[{"codec_type":"video","codec_name":"h264",
           "width":4,"height":2,"bit_rate":"1e400","avg_frame_rate":"1/0"}]})",
       0, 0, 0, 0, 0},
      {"bitrate from the format minus audio",
       R"({"format":{"duration":"10","bit_rate":"500000"},"streams":[{"codec_type":"audio","bit_rate":"N/A"},
           {"codec_type":"video","codec_name":"h264","width":4,"height":2}]})",
       0, 0, 372000, 10, 0},
      {"bitrate from the file size",
       R"({"format":{"duration":"8"},"streams":[{"codec_type":"audio","bit_rate":"64000"},
           {"codec_type":"video","codec_name":"h264","width":4,"height":2}]})",
       1'000'000, 0, 936000, 8, 0},
  };
  for (const auto& c : cases) {
    auto p = parseProbe(c.json, c.fileSize);
    ASSERT_TRUE(p.ok()) << c.what << ": " << p.error().message();
    EXPECT_EQ(p->Rotation, c.rotation) << c.what;
    EXPECT_EQ(p->VBitrate, c.vbitrate) << c.what;
    EXPECT_DOUBLE_EQ(p->Duration, c.duration) << c.what;
    EXPECT_DOUBLE_EQ(p->FPS, c.fps) << c.what;
  }
  // An empty stream list reports kNoVideoStream, and text that is not JSON gets the parse-failure
  // prefix.
  EXPECT_EQ(parseProbe("{\"streams\":[]}", 0).error().message(), kNoVideoStream);
  EXPECT_EQ(parseProbe("not json", 0).error().message().rfind("解析 ffprobe 输出失败: ", 0), 0u);
}

TEST(ProbeTest, TheLengthIsThePicturesAndTheSounds) {
  // A subtitle or data track that outlasts picture and sound sets no length; without a length of
  // every picture and sound stream the container's stands.
  const std::string video = R"({"codec_type":"video","codec_name":"h264","width":4,"height":2,)";
  const struct Case {
    const char* what;
    std::string json;
    double duration;
  } cases[] = {
      {"mp4 with a longer cue",
       R"({"format":{"duration":"3.0"},"streams":[)" + video +
           R"("start_time":"0","duration":"1.92"},{"codec_type":"audio","start_time":"0","duration":"1.9"},
           {"codec_type":"subtitle","start_time":"0","duration":"3.0"}]})",
       1.92},
      {"Matroska tags",
       R"({"format":{"duration":"3.023"},"streams":[)" + video +
           R"("start_time":"0.023","tags":{"DURATION":"00:00:01.943000000"}},
           {"codec_type":"audio","start_time":"0","tags":{"DURATION":"00:00:01.923000000"}},
           {"codec_type":"subtitle","tags":{"DURATION":"00:00:03.023000000"}}]})",
       1.943},
      {"an hour of sound under a longer data track",
       R"({"format":{"duration":"3700"},"streams":[)" + video +
           R"("start_time":"0","duration":"60"},{"codec_type":"audio","start_time":"0",
           "tags":{"DURATION":"01:00:00.500000000"}},{"codec_type":"data","duration":"3700"}]})",
       3600.5},
      {"a sound longer than the picture",
       R"({"format":{"duration":"6"},"streams":[)" + video +
           R"("start_time":"0","duration":"2"},{"codec_type":"audio","start_time":"0","duration":"6"}]})",
       6},
      {"a container a little longer",
       R"({"format":{"duration":"2.0"},"streams":[)" + video + R"("start_time":"0","duration":"1.8"}]})", 2},
      {"a sound without a length",
       R"({"format":{"duration":"3.0"},"streams":[)" + video +
           R"("start_time":"0","duration":"1.9"},{"codec_type":"audio","start_time":"0"}]})",
       3},
      {"a tag that is no time",
       R"({"format":{"duration":"3.0"},"streams":[)" + video + R"("tags":{"DURATION":"1.9"}}]})", 3},
  };
  // Worked: the mp4 takes 1.92, the longer of video 1.92 and audio 1.9, and not the subtitle's
  // 3.0. The Matroska DURATION tags give 1.943. The audio's hour tag gives 3600.5 despite a 3700 s
  // data track, and an audio of 6 wins over a 2 s picture. A 2.0 container over a lone 1.8 s video
  // keeps 2. An audio with no length, or a DURATION tag not written as a time, leaves the
  // container's 3.
  for (const auto& c : cases) {
    auto p = parseProbe(c.json, 0);
    ASSERT_TRUE(p.ok()) << c.what << ": " << p.error().message();
    EXPECT_NEAR(p->Duration, c.duration, 1e-9) << c.what;
  }
}

}  // namespace
}  // namespace tavo::transcode
