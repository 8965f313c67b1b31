// The built tavo-encoder stopped with SIGTERM in the middle of its encode and started again, as
// the app does when it quits and comes back: the continued package must pass the stand-in's
// own verification and play across the join as one stream. And a file cut short, whose
// container still promises its whole length, must not reach the server as a whole video.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/road_fixture.h"
#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/encoder/testing/clip.h"
#include "internal/encoder/testing/exchanges.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/process/testing/media_tools.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/testing/stream_walk.h"

namespace tavo::cmd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

const std::string kEncoder = TAVO_ENCODER_BIN;
constexpr const char* kSession = "resume-session-2b7c";
const std::vector<std::string> kRenditions = {"240p", "180p"};

class EncoderRoadTest : public test::RoadFixture {
 protected:
  void SetUp() override {
    // Encoded (not copied) renditions with one-second segments, so a few seconds make a join.
    startRoad("resume-road", kSession, settings(1, R"([{"name": "240p", "height": 240, "bitrate": "400k"},
                              {"name": "180p", "height": 180, "bitrate": "250k"}])"),
              "clip.mp4", "480x270", 6,
              {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    if (HasFatalFailure()) return;
    // The real ffmpeg; the encoding run reads its input at twice its speed, so it lasts long
    // enough to be stopped in the middle on any machine.
    std::ofstream(ffmpeg())
        << "#!/bin/sh\ncase \"$*\" in *\"-progress pipe:1\"*) exec /usr/bin/ffmpeg -readrate 2 "
           "\"$@\";; esac\nexec /usr/bin/ffmpeg \"$@\"\n";
    fs::permissions(ffmpeg(), fs::perms::owner_all);
  }

  std::string ffmpeg() const { return root() + "/ffmpeg"; }

  test::Child startRun() { return startRun(clip(), ffmpeg()); }
  test::Child startRun(const std::string& input, const std::string& ffmpegPath) {
    return test::start({kEncoder, "run", "-server", apiURL(), "-work", work(), "-ffmpeg", ffmpegPath,
                        "-ffprobe", test::kFFprobePath, input},
                       {{"TAVO_SESSION", kSession}});
  }

  // Segments each rendition's playlist in the job folder lists so far (the fewest of them).
  int listedSegments() const {
    int fewest = -1;
    for (const auto& name : kRenditions) {
      int n = 0;
      std::error_code ec;
      for (const auto& job : fs::directory_iterator(work(), ec))
        if (auto text = readFile(job.path() / "out" / name / "index.m3u8"))
          n = static_cast<int>(transcode::Segments(*text).size());
      fewest = fewest < 0 ? n : std::min(fewest, n);
    }
    return fewest;
  }

  // A job with the real ffmpeg to its end: its exit code, and its events into `out`.
  int runToEnd(const std::string& input, std::vector<Json>* out) {
    auto run = startRun(input, test::kFFmpegPath);
    *out = events(test::readAll(run.out));
    close(run.out);
    close(run.err);
    return test::waitExit(run.pid);
  }

  // Starts the job and stops it with SIGTERM, as the app does when it quits, once every
  // rendition lists `segments` segments; returns the kept count a continued run reported.
  int64_t pauseAt(int segments, bool continues) {
    auto run = startRun();
    int64_t kept = -1;
    // A continued run first cuts the playlists it found: count only after it said so.
    for (std::string line; !(line = test::readLine(run.out)).empty();) {
      const Json e = Json::parse(line);
      if (e["event"] == "resume" && e["phase"] == "transcode") {
        kept = e["segments"].get<int64_t>();
        break;
      }
      if (!continues && e["event"] == "stage" && e["stage"] == "transcode") break;
    }
    for (int i = 0; i < 3000 && listedSegments() < segments; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_GE(listedSegments(), segments);
    kill(run.pid, SIGTERM);
    const auto stopped = events(test::readAll(run.out));
    close(run.out);
    close(run.err);
    EXPECT_EQ(test::waitExit(run.pid), 130);
    EXPECT_TRUE(test::exchangesEnded(state()));  // the next run meets none of this one's requests
    EXPECT_FALSE(stopped.empty());
    if (!stopped.empty()) {
      EXPECT_EQ(stopped.back(), (Json{{"event", "paused"}}));
    }
    for (const auto& e : stopped) EXPECT_NE(e["event"], "encoded") << "stopped after the encode";
    return kept;
  }

  // Runs the job to its end and checks what the stand-in keeps of it.
  void finishAndCheck() {
    auto run = startRun();
    const std::string out = test::readAll(run.out);
    const std::string err = test::readAll(run.err);
    close(run.out);
    close(run.err);
    ASSERT_EQ(test::waitExit(run.pid), 0) << out << err;
    const auto resumed = events(out);
    int64_t kept = -1;
    bool continued = false;
    for (const auto& e : resumed) {
      if (e["event"] == "resume" && e["phase"] == "transcoding") continued = true;
      if (e["event"] == "resume" && e["phase"] == "transcode") kept = e["segments"].get<int64_t>();
    }
    EXPECT_TRUE(continued) << out;
    EXPECT_GE(kept, 1) << out;
    ASSERT_EQ(resumed.back()["event"], "done") << out;

    // The stand-in decoded every rendition with ffmpeg before it said done; what it keeps is
    // what a player fetches: the playlist, the key and the segments.
    const std::string vid = resumed.back()["vid"];
    auto video = state().store.get(vid);
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->Verified);
    // The continued package holds the whole clip.
    EXPECT_NEAR(video->Registration["duration"].get<double>(), 6, 0.2);
    for (const auto& name : kRenditions) {
      SCOPED_TRACE(name);
      const std::string folder = state().store.folder(vid) + "/" + name;
      auto key = readFile(folder + "/key");
      ASSERT_TRUE(key.ok());
      test::expectOneStream(folder, *key, 6, 25);
    }
  }
};

using ResumeRoadTest = EncoderRoadTest;
using CutSourceRoadTest = EncoderRoadTest;

TEST_F(ResumeRoadTest, PausedInTheEncodeResumesToAVerifiedPackageThatPlaysAcrossTheJoin) {
  // Four segments in every rendition: enough to keep some and redo the last two.
  EXPECT_EQ(pauseAt(4, false), -1);
  finishAndCheck();
}

TEST_F(ResumeRoadTest, PausedTwiceInTheEncodeStillJoinsIntoOneStream) {
  pauseAt(4, false);
  // The second stop comes after the continued run wrote segments of its own, so the last run
  // continues a package that already has a join in it.
  const int64_t kept = pauseAt(5, true);
  EXPECT_GE(kept, 1);
  finishAndCheck();
}

TEST_F(CutSourceRoadTest, FileCutAtHalfItsBytesIsRefusedBeforeRegistrationWhileTheWholeFilePasses) {
  // Cut at half its bytes, the file still says 6 seconds and ffmpeg reads the first half
  // without an error.
  const std::string whole = root() + "/whole.mp4", cut = root() + "/cut.mp4";
  ASSERT_TRUE(test::makeCutCopies(clip(), whole, cut));

  std::vector<Json> failed;
  EXPECT_EQ(runToEnd(cut, &failed), 1);
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.back()["event"], "error");
  const std::string msg = failed.back()["msg"];
  EXPECT_TRUE(msg.starts_with("视频文件不完整：应有 6 秒，只读出 ")) << msg;
  EXPECT_TRUE(msg.ends_with(" 秒，可能没有下载完")) << msg;
  EXPECT_EQ(state().log.count("POST", "/api/local/init"), 0);
  EXPECT_TRUE(state().store.all().empty());

  std::vector<Json> done;
  EXPECT_EQ(runToEnd(whole, &done), 0);
  ASSERT_FALSE(done.empty());
  ASSERT_EQ(done.back()["event"], "done");
  auto video = state().store.get(done.back()["vid"].get<std::string>());
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  EXPECT_NEAR(video->Registration["duration"].get<double>(), 6, 0.2);
}

}  // namespace
}  // namespace tavo::cmd
