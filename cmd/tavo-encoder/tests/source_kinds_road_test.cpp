// The video files people keep, each made by ffmpeg in a few seconds, through the built
// tavo-encoder against the stand-in server: what is registered is how long the package plays,
// every rendition keeps one time line, none is combed, and what is no whole video is refused
// before anything is registered.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "cmd/tavo-encoder/tests/road_fixture.h"
#include "cmd/tavo-encoder/tests/source_making.h"
#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"
#include "internal/transcode/testing/joined_clip.h"
#include "internal/transcode/testing/played_streams.h"

namespace tavo::cmd {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

const std::string kEncoder = TAVO_ENCODER_BIN;
constexpr const char* kSession = "kinds-session-8b2c";

// A test picture and a tone, `seconds` long, at `rate` frames per second.
std::vector<std::string> picture(const std::string& size, int rate, double seconds) {
  return {"-f", "lavfi", "-i",
          "testsrc2=size=" + size + ":rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds)};
}
const std::vector<std::string> kH264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

// A place inside a packet of the picture (a PES of stream 0xE0) at or after `from` in a transport
// stream: where a download cut off there leaves the last picture without its end.
std::size_t pictureCut(const std::string& ts, std::size_t from) {
  constexpr std::size_t kPacket = 188;
  int video = -1;
  for (std::size_t at = 0; at + kPacket <= ts.size(); at += kPacket) {
    const auto* p = reinterpret_cast<const unsigned char*>(ts.data() + at);
    const int pid = ((p[1] & 0x1F) << 8) | p[2];
    const std::size_t payload = 4 + ((p[3] & 0x20) ? 1 + std::size_t{p[4]} : 0);
    if (video < 0 && (p[1] & 0x40) && payload + 4 <= kPacket && p[payload] == 0 && p[payload + 1] == 0 &&
        p[payload + 2] == 1 && p[payload + 3] == 0xE0)
      video = pid;
    if (video >= 0 && pid == video && at >= from) return at + kPacket / 2;
  }
  return std::string::npos;
}

struct Case {
  std::string file;
  std::vector<std::string> make;
  // Published: the length registered and played by every rendition.
  double seconds = 0;
  // Refused before registration with this text (then nothing else is checked).
  std::string refusal;
  // The most video frames a rendition may hold (0: not checked).
  int mostFrames = 0;
  // No rendition may be a copy of the source's stream.
  bool noCopy = false;
  // The source is interlaced: no rendition may show combing. (idet finds the test picture's
  // fine stripes combed in small progressive frames too, so only these are judged by it.)
  bool interlaced = false;
  // Seconds from which the source is interlaced (idet judges the renditions from there on).
  double interlacedFrom = 0;
};

class SourceKindsRoadTest : public test::RoadFixture {
 protected:
  void SetUp() override {
    // A 576p rung comes from the 720p one for the DVD (its source tier); the 320 × 180 clips
    // copy their stream into 180p where it may be copied.
    startServer("kinds-road", kSession, settings(1, R"([{"name": "720p", "height": 720, "bitrate": "3000k"},
                              {"name": "180p", "height": 180, "bitrate": "4000k"},
                              {"name": "120p", "height": 120, "bitrate": "300k"}])"));
  }

  test::Finished runJob(const std::string& input) {
    return test::run({kEncoder, "run", "-server", apiURL(), "-work", work(), "-ffmpeg", test::kFFmpegPath,
                      "-ffprobe", test::kFFprobePath, input},
                     {{"TAVO_SESSION", kSession}});
  }

  void check(const Case& c) {
    const std::string input = root() + "/" + c.file;
    if (!fs::exists(input)) makeSource(input, c.make);
    const int initsBefore = state().log.count("POST", "/api/local/init");
    auto done = runJob(input);
    const auto lines = events(done.out);
    ASSERT_FALSE(lines.empty()) << done.err;
    if (!c.refusal.empty()) {
      EXPECT_EQ(done.code, 1) << done.out;
      EXPECT_EQ(lines.back()["event"], "error");
      EXPECT_EQ(lines.back().value("msg", ""), c.refusal) << done.out;
      EXPECT_EQ(state().log.count("POST", "/api/local/init"), initsBefore);
      return;
    }
    ASSERT_EQ(done.code, 0) << done.out << done.err;
    ASSERT_EQ(lines.back()["event"], "done") << done.out;
    auto video = state().store.get(lines.back()["vid"].get<std::string>());
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->Verified) << video->VerifyError;
    EXPECT_NEAR(video->Registration["duration"].get<double>(), c.seconds, 0.25);

    // Each rendition as a player fetches it, decoded with its key.
    ASSERT_FALSE(video->Variants.empty());
    std::optional<test::PlayedStreams> first;
    for (const auto& v : video->Variants) {
      const std::string name = v["name"];
      SCOPED_TRACE(name);
      if (c.noCopy) {
        EXPECT_FALSE(v["copy"].get<bool>());
      }
      const auto played = test::playedStreams(state().store.folder(video->VID) + "/" + name + "/index.m3u8",
                                              c.interlacedFrom);
      ASSERT_TRUE(played);
      const double start =
          played->AudioStart >= 0 ? std::min(played->AudioStart, played->VideoStart) : played->VideoStart;
      EXPECT_NEAR(played->End - start, c.seconds, 0.3);
      if (c.interlaced) {
        EXPECT_GT(played->Judged, 0);
        EXPECT_LE(played->Interlaced, played->Judged / 4) << played->Judged;
      }
      if (c.mostFrames > 0) {
        EXPECT_LE(played->Frames, c.mostFrames);
      }
      if (!first) {
        first = played;
        continue;
      }
      EXPECT_NEAR(played->VideoStart, first->VideoStart, 0.1);
      EXPECT_NEAR(played->AudioStart, first->AudioStart, 0.1);
    }
  }
};

const std::string kInterlace = "tinterlace=mode=interleave_top";

TEST_F(SourceKindsRoadTest, InterlacedPicturesPlayWithoutCombing) {
  // A camcorder's stream, top field first.
  const std::vector<std::string> camcorder =
      picture("320x180", 50, 2) + tone(2) +
      std::vector<std::string>{"-vf",          kInterlace,           "-c:v",    "libx264", "-preset",
                               "ultrafast",    "-pix_fmt",           "yuv420p", "-flags",  "+ilme+ildct",
                               "-x264-params", "interlaced=1:tff=1", "-c:a",    "aac"};
  const std::vector<Case> cases = {
      // A 576i DVD, top field first, shown at 16:9: its 1024 × 576 rendition shows no combing.
      {"dvd.vob",
       picture("720x576", 50, 2) + tone(2) +
           std::vector<std::string>{"-vf", "setsar=64/45," + kInterlace, "-c:v", "mpeg2video", "-flags",
                                    "+ilme+ildct", "-top", "1", "-b:v", "4M", "-c:a", "mp2"},
       2, "", 0, true, true},
      // An interlaced camcorder stream that could otherwise be copied.
      {"camcorder.mts", camcorder + std::vector<std::string>{"-f", "mpegts"}, 2, "", 0, true, true},
      // The same stream in a container that calls it progressive: only its frames' flags tell.
      {"flagged.mkv", camcorder + std::vector<std::string>{"-field_order", "progressive"}, 2, "", 0, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    check(c);
  }
}

TEST_F(SourceKindsRoadTest, RecordingsThatTurnInterlacedLaterPlayWithoutCombing) {
  // A TV recording: a 2-second progressive advert (its container and first frames say
  // progressive), then the 1080i programme, here in small.
  const std::vector<std::string> gop = {"-g", "25"};
  makeSource(root() + "/advert.ts", picture("320x180", 25, 2) + tone(2) + kH264 + gop +
                                        std::vector<std::string>{"-c:a", "aac", "-f", "mpegts"});
  makeSource(
      root() + "/programme.ts",
      picture("320x180", 50, 3) + tone(3) +
          std::vector<std::string>{"-vf", kInterlace + ",setfield=tff", "-flags", "+ilme+ildct",
                                   "-x264-params", "interlaced=1:tff=1", "-c:a", "aac", "-f", "mpegts"} +
          kH264 + gop);
  ASSERT_TRUE(test::joinClips({root() + "/advert.ts", root() + "/programme.ts"}, root() + "/tv.ts"));
  // A DVD whose film turns interlaced after a second of progressive titles.
  const std::vector<std::string> dvd = {"-c:v", "mpeg2video", "-b:v", "4M", "-c:a", "mp2", "-f", "vob"};
  makeSource(root() + "/titles.vob",
             picture("720x576", 25, 1) + tone(1) + std::vector<std::string>{"-vf", "setsar=64/45"} + dvd);
  makeSource(root() + "/film.vob",
             picture("720x576", 50, 2) + tone(2) +
                 std::vector<std::string>{"-vf", "setsar=64/45," + kInterlace + ",setfield=tff", "-flags",
                                          "+ilme+ildct", "-top", "1"} +
                 dvd);
  ASSERT_TRUE(test::joinClips({root() + "/titles.vob", root() + "/film.vob"}, root() + "/dvd-late.vob"));
  const std::vector<Case> cases = {
      {"tv.ts", {}, 5, "", 0, true, true, 2},
      {"dvd-late.vob", {}, 3, "", 0, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    check(c);
  }
}

TEST_F(SourceKindsRoadTest, WholeFilesOfSeveralRatesAndTimeBasesAreRegisteredAsTheyPlay) {
  const std::vector<Case> cases = {
      // Parts at 30, 15 and 24 fps with B-frames (138 frames, a base rate of 120): whole, and
      // no rendition repeats frames to fill the base rate.
      {"parts.mp4",
       picture("320x180", 30, 2) + picture("320x180", 15, 2) + picture("320x180", 24, 2) + tone(6) +
           std::vector<std::string>{"-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]", "-map", "[v]",
                                    "-map", "3:a", "-fps_mode", "vfr", "-bf", "3"} +
           kH264 + std::vector<std::string>{"-c:a", "aac"},
       6, "", 145},
      // A phone clip with a time base of 600.
      {"phone.mp4",
       picture("320x180", 30, 4) + tone(4) + kH264 +
           std::vector<std::string>{"-c:a", "aac", "-video_track_timescale", "600"},
       4},
      // A whole transport stream with open groups of pictures is no cut file.
      {"open-gop.ts",
       picture("320x180", 25, 4) + tone(4) + kH264 +
           std::vector<std::string>{"-bf", "3", "-x264-params", "open_gop=1:keyint=25", "-c:a", "aac"},
       4},
      // An animation is a video.
      {"animation.gif", picture("160x90", 10, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    check(c);
  }
}

TEST_F(SourceKindsRoadTest, PicturesThatStartLateOrEndEarlyKeepOneTimeLine) {
  const std::string cover = root() + "/cover.jpg";
  makeSource(cover, picture("320x180", 25, 1) + std::vector<std::string>{"-frames:v", "1"});
  const std::vector<Case> cases = {
      // The picture starts 2 s after its sound: every rendition starts both where the sound does.
      {"late.mkv",
       tone(6) + std::vector<std::string>{"-itsoffset", "2"} + picture("320x180", 25, 4) +
           std::vector<std::string>{"-map", "1:v", "-map", "0:a"} + kH264 +
           std::vector<std::string>{"-c:a", "aac"},
       6, "", 0, true},
      // A picture of 2 s with 6 s of sound plays 6 s.
      {"short-picture.mp4",
       picture("320x180", 25, 2) + tone(6) + kH264 + std::vector<std::string>{"-c:a", "aac"}, 6, "", 0, true},
      // One picture with a song, as `ffmpeg -i cover.jpg -i song.mp3 out.mp4` makes it.
      {"cover-song.mp4",
       std::vector<std::string>{"-i", cover} + tone(6) +
           std::vector<std::string>{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"},
       6, "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    check(c);
  }
}

TEST_F(SourceKindsRoadTest, LosslessTrimsPlayFromTheirCut) {
  // `ffmpeg -ss 1.5 -i x.mp4 -c copy y.mp4`, as phone galleries and cut tools trim: the file
  // keeps the frames from the key frame at 1 s and an edit list that hides the first 0.5 s of
  // them. Every rendition starts at the cut and holds its 112 frames.
  const std::string whole = root() + "/whole.mp4";
  makeSource(whole, picture("320x180", 25, 6) + tone(6) + kH264 +
                        std::vector<std::string>{"-g", "25", "-c:a", "aac"});
  const std::vector<Case> cases = {
      {"trimmed.mp4", std::vector<std::string>{"-ss", "1.5", "-i", whole, "-c", "copy"}, 4.5, "", 113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    check(c);
  }
}

TEST_F(SourceKindsRoadTest, SubtitlesLongerThanPictureAndSoundSetNoLength) {
  // A cue of 3 s over 1.9 s of picture and sound: the video plays 1.9 s, in either container.
  const std::string cue = root() + "/cue.srt";
  {
    std::ofstream file(cue);
    file << "1\n00:00:00,000 --> 00:00:03,000\n字幕\n";
  }
  const std::vector<std::string> clip =
      picture("320x180", 25, 1.9) + tone(1.9) +
      std::vector<std::string>{"-i", cue, "-map", "0:v", "-map", "1:a", "-map", "2:s"} + kH264 +
      std::vector<std::string>{"-c:a", "aac"};
  const std::vector<Case> cases = {
      {"subtitled.mkv", clip + std::vector<std::string>{"-c:s", "srt"}, 1.9},
      {"subtitled.mp4", clip + std::vector<std::string>{"-c:s", "mov_text"}, 1.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    check(c);
  }
}

TEST_F(SourceKindsRoadTest, CutFilesAndLonePicturesAreRefusedBeforeRegistration) {
  // Half of a 6-second transport stream: the cut lands inside a picture.
  const std::string whole = root() + "/whole.ts";
  makeSource(whole, picture("320x180", 25, 6) + tone(6) + kH264 + std::vector<std::string>{"-c:a", "aac"});
  const std::string cut = root() + "/cut.ts";
  fs::copy_file(whole, cut);
  fs::resize_file(cut, fs::file_size(whole) / 2);
  // An HEVC stream whose decoder reads a cut-off picture without a word: cut inside a packet of
  // its picture past the middle.
  const std::string wholeHevc = root() + "/whole-hevc.ts";
  makeSource(wholeHevc,
             picture("320x180", 25, 6) + tone(6) +
                 std::vector<std::string>{"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                          "log-level=error", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  {
    std::ifstream in(wholeHevc, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = pictureCut(data, data.size() / 2);
    ASSERT_LT(at, data.size());
    std::ofstream(root() + "/cut-hevc.ts", std::ios::binary) << data.substr(0, at);
  }
  const std::vector<Case> cases = {
      {"cut.ts", {}, 0, "视频文件不完整：最后一个画面只有一半，可能没有下载完"},
      {"cut-hevc.ts", {}, 0, "视频文件不完整：最后一个画面只有一半，可能没有下载完"},
      // A video of one picture is a picture.
      {"one-frame.mp4", picture("320x180", 25, 1) + std::vector<std::string>{"-frames:v", "1"} + kH264, 0,
       "这个文件是图片，不是视频"},
      {"one-frame.gif", picture("160x90", 25, 1) + std::vector<std::string>{"-frames:v", "1"}, 0,
       "这个文件是图片，不是视频"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    check(c);
  }
}

}  // namespace
}  // namespace tavo::cmd
