// Videos whose sound stops before the picture or whose frames come at several rates, each made by
// ffmpeg in a few seconds, through the built tavo-encoder against the stand-in server and its own
// check: every rendition, decoded with its key, plays its sound as long as its picture, keeps
// every frame of the source on rising time stamps, and its playlist adds up to what it plays.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cmd/tavo-encoder/tests/road_fixture.h"
#include "cmd/tavo-encoder/tests/source_clips.h"
#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/testing/played_streams.h"
#include "internal/transcode/testing/stream_walk.h"

namespace tavo::cmd {
namespace {

namespace fs = std::filesystem;
using test::Args;
using test::make;
using test::operator+;
using test::picture;
using test::tone;

const std::string kEncoder = TAVO_ENCODER_BIN;
constexpr const char* kSession = "time-line-session-4d1e";

// A picture of parts at several rates (`rate`@`seconds` each), joined as a phone or an editor
// joins them: every frame keeps its own time, in a time base of 600.
Args parts(const std::vector<std::pair<int, int>>& rates, double sound) {
  Args a;
  std::string joined;
  for (std::size_t i = 0; i < rates.size(); ++i) {
    a = a + picture("320x180", rates[i].first, rates[i].second);
    joined += "[" + std::to_string(i) + ":v]";
  }
  return a + tone(sound) +
         Args{"-filter_complex",
              joined + "concat=n=" + std::to_string(rates.size()) + ":v=1:a=0[v]",
              "-map",
              "[v]",
              "-map",
              std::to_string(rates.size()) + ":a",
              "-fps_mode",
              "vfr",
              "-c:v",
              "libx264",
              "-preset",
              "ultrafast",
              "-pix_fmt",
              "yuv420p",
              "-c:a",
              "aac",
              "-video_track_timescale",
              "600"};
}

// The frames a decoder reads from the file's video stream; -1 when ffprobe fails.
int framesOf(const std::string& path) {
  process::Command c{test::kFFprobePath,
                     {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                      "stream=nb_read_frames", "-of", "csv=p=0", path}};
  auto out = process::run(Context::background(), c);
  if (!out.ok() || !out->status.success()) return -1;
  return std::atoi(out->output.c_str());
}

// Soft telecine as a DVD carries it: 24 pictures a second in a stream of 30000/1001 whose
// pictures say which field to show again, in the 3:2 pattern. ffmpeg's encoder writes no such
// flags, so they are set in the MPEG-2 stream it made.
void softTelecine(std::string& stream) {
  const std::string startCode("\0\0\1", 3);
  constexpr unsigned char kPattern[4][2] = {{1, 1}, {0, 0}, {0, 1}, {1, 0}};  // top first, repeat
  int picture = 0;
  for (std::size_t i = 0; (i = stream.find(startCode, i)) != std::string::npos && i + 9 < stream.size();
       i += 3) {
    auto byte = [&](std::size_t k) -> unsigned char& {
      return reinterpret_cast<unsigned char&>(stream[i + k]);
    };
    if (byte(3) == 0xB3) {
      byte(7) = static_cast<unsigned char>((byte(7) & 0xF0) | 4);  // the sequence's rate: 30000/1001
    } else if (byte(3) == 0xB5 && byte(4) >> 4 == 8) {             // a picture's coding extension
      const auto* flags = kPattern[picture++ % 4];
      byte(7) = static_cast<unsigned char>((byte(7) & ~0x82) | flags[0] << 7 | flags[1] << 1);
      byte(8) |= 0x80;  // a progressive picture
    }
  }
}

struct Case {
  std::string file;
  Args make;
  double seconds = 0;  // registered, and played by every rendition
  bool noCopy = false;
};

class TimeLineRoadTest : public test::RoadFixture {
 protected:
  void SetUp() override {
    // 320 × 180 sources: 180p copies the stream where it may be copied, 120p is encoded.
    startServer("time-line-road", kSession,
                settings(2, R"([{"name": "180p", "height": 180, "bitrate": "4000k"},
                              {"name": "120p", "height": 120, "bitrate": "300k"}])"));
  }

  void check(const Case& c) {
    const std::string input = root() + "/" + c.file;
    make(input, c.make);
    const int frames = framesOf(input);
    ASSERT_GT(frames, 0);
    auto done = test::run({kEncoder, "run", "-server", apiURL(), "-work", work(), "-ffmpeg",
                           test::kFFmpegPath, "-ffprobe", test::kFFprobePath, input},
                          {{"TAVO_SESSION", kSession}});
    const auto lines = events(done.out);
    ASSERT_FALSE(lines.empty()) << done.err;
    ASSERT_EQ(done.code, 0) << done.out << done.err;
    ASSERT_EQ(lines.back()["event"], "done") << done.out;
    auto video = state().store.get(lines.back()["vid"].get<std::string>());
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->Verified) << video->VerifyError;
    EXPECT_NEAR(video->Registration["duration"].get<double>(), c.seconds, 0.25);

    ASSERT_EQ(video->Variants.size(), 2u);
    for (const auto& v : video->Variants) {
      const std::string name = v["name"];
      SCOPED_TRACE(name);
      if (c.noCopy) {
        EXPECT_FALSE(v["copy"].get<bool>());
      }
      // As the stand-in serves it: the playlist the server received, the segments and the key.
      const std::string folder = state().store.folder(video->VID) + "/" + name;
      const auto played = test::playedStreams(folder + "/index.m3u8");
      ASSERT_TRUE(played);
      const double start = std::min(played->AudioStart, played->VideoStart);
      EXPECT_NEAR(played->End - start, c.seconds, 0.3);
      // A player's sound buffer must reach the picture's end, or it stalls there.
      EXPECT_GT(played->AudioEnd, played->VideoEnd - 0.1);
      EXPECT_EQ(played->Frames, frames);
      const auto playlist = readFile(folder + "/index.m3u8");
      ASSERT_TRUE(playlist);
      EXPECT_NEAR(transcode::playlistSeconds(*playlist), played->End - start, 0.1) << *playlist;
      const auto key = readFile(folder + "/key");
      ASSERT_TRUE(key);
      const auto walk = test::walkRendition(folder, *key);
      EXPECT_EQ(walk.Failure, "");
      EXPECT_EQ(walk.VideoBackSteps, 0);
      EXPECT_EQ(walk.AudioBackSteps, 0);
    }
  }
};

TEST_F(TimeLineRoadTest, SoundThatEndsBeforeThePicturePlaysOnAsSilence) {
  // 10 s of picture with 3 s of sound, joined without -shortest, as a recording whose sound
  // stopped or an edit whose music ends first.
  check({"short-sound.mp4", picture("320x180", 25, 10) + tone(3) + test::kH264 + Args{"-c:a", "aac"}, 10,
         true});
  // Matroska gives the streams' lengths only as tags. FLAC keeps both streams' starts at 0,
  // where AAC's priming would start the picture 23 ms late and the encode fill that with a frame.
  check({"short-sound.mkv", picture("320x180", 25, 10) + tone(3) + test::kH264 + Args{"-c:a", "flac"}, 10,
         true});
}

TEST_F(TimeLineRoadTest, PartsAtSeveralRatesKeepEveryFrame) {
  const std::vector<Case> cases = {
      // 1, 30, 60 and 120 fps parts (a base rate of 120): the stand-in's check passes them.
      {"parts.mp4", parts({{1, 2}, {30, 1}, {60, 1}, {120, 1}}, 5), 5},
      // A 120 fps part after a long 60 fps one: the base rate reads 60.
      {"fast-end.mp4", parts({{30, 1}, {60, 2}, {1, 2}, {120, 1}}, 6), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    check(c);
  }
}

TEST_F(TimeLineRoadTest, PlaylistsListWhatTheirSegmentsHold) {
  // A phone clip: reordered frames in a time base of 600, one key frame in 6 s, so its copy is
  // one segment that the muxer alone would list as a fraction of a second.
  check({"phone.mp4",
         picture("320x180", 30, 6) + tone(6) +
             Args{"-c:v", "libx264", "-preset", "medium", "-pix_fmt", "yuv420p", "-c:a", "aac",
                  "-video_track_timescale", "600"},
         6});

  // A DVD's film in soft telecine, encoded at its real 24 pictures a second.
  const std::string film = root() + "/film.m2v";
  make(film,
       Args{"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=24000/1001:duration=6", "-c:v", "mpeg2video",
            "-flags", "+ilme+ildct", "-b:v", "2M", "-g", "12", "-bf", "0", "-f", "mpeg2video"});
  auto stream = readFile(film);
  ASSERT_TRUE(stream);
  softTelecine(*stream);
  ASSERT_FALSE(writeFile(film, *stream, 0644));
  check({"soft-telecine.vob",
         Args{"-f", "mpegvideo", "-i", film} + tone(6) + Args{"-c:v", "copy", "-c:a", "mp2", "-f", "vob"}, 6,
         true});
}

}  // namespace
}  // namespace tavo::cmd
