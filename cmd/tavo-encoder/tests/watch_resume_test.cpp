// A source task of the built tavo-encoder's `watch`, stopped with SIGTERM in its download, in its
// encode and again in its upload and run again by a restarted agent: it goes on as one video,
// registered once, every file sent once, verified by the stand-in.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/watch_fixture.h"
#include "internal/encoder/testing/clip.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::cmd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

constexpr const char* kSource = "orig00000001";
const std::vector<std::string> kRenditions = {"144p", "120p"};

class WatchResumeTest : public test::WatchFixture {
 protected:
  void configure(devserver::DevConfig& c) override {
    c.Verify = true;
    c.FFmpeg = test::kFFmpegPath;
    // One-second segments, so a few seconds of video make an encode to stop in the middle; both
    // renditions below the clip's 180 lines, so both are encoded, not copied.
    c.Settings = nlohmann::ordered_json::parse(R"({"version": "devserver",
      "transcode": {"mode": "auto", "compress_level": "balanced", "crf": 28, "preset": "veryfast",
                    "hls_time": 1, "audio_bitrate": "96k", "hevc": false, "thumbs": true,
                    "renditions": [{"name": "144p", "height": 144, "bitrate": "200k"},
                                   {"name": "120p", "height": 120, "bitrate": "150k"}]}})");
  }

  // An agent given the task (the server hands a task out once: a new agent gets it anew), read
  // until `until` and stopped with SIGTERM. Uploads go one at a time.
  void runUntil(const std::function<bool(const Json&)>& until) {
    seen_.clear();
    state().devices.queueTask(kDevice,
                              {{"id", "s1"}, {"kind", "source"}, {"src_vid", kSource}, {"ext", ".mp4"}});
    auto child = startWatch(ffmpeg(), {}, {"-workers", "1"});
    ASSERT_TRUE(readUntil(child, until));
    EXPECT_EQ(stop(child), 0);
    EXPECT_FALSE(fs::exists(work() + "/src-" + kSource + ".mp4"));  // gone with the task
  }

  // The real ffmpeg; the encoding run reads its input no faster than it plays.
  std::string ffmpeg() {
    const std::string path = root() + "/ffmpeg";
    std::ofstream(path)
        << "#!/bin/sh\ncase \"$*\" in *\"-progress pipe:1\"*) exec /usr/bin/ffmpeg -readrate 1 "
           "\"$@\";; esac\nexec /usr/bin/ffmpeg \"$@\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  std::vector<std::string> jobFolders() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(work()))
      if (e.path().filename().string().starts_with("job-")) out.push_back(e.path().filename());
    return out;
  }
  Json savedState() const {
    std::ifstream in(work() + "/" + jobFolders().at(0) + "/state.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
  }
  // Segments every rendition's playlist in the job folder lists so far (the fewest of them).
  int segmentsSoFar() const {
    int fewest = -1;
    for (const std::string& job : jobFolders()) {
      for (const std::string& name : kRenditions) {
        std::ifstream in(work() + "/" + job + "/out/" + name + "/index.m3u8");
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.starts_with("#EXTINF");
        fewest = fewest < 0 ? n : std::min(fewest, n);
      }
    }
    return fewest;
  }
  // Files the storage took, by path, with how often each was taken.
  std::map<std::string, int> stored() {
    std::map<std::string, int> out;
    for (const auto& r : state().log.list())
      if (r.Listener == "storage" && r.Status == 200) ++out[r.Path];
    return out;
  }
  int registrations() { return state().log.count("POST", "/api/local/init"); }
  bool task(const Json& e, std::string_view key, std::string_view value) const {
    return e.value("id", "") == "s1" && e.value(std::string(key), "") == value;
  }
};

bool eventually(const std::function<bool()>& pred) {
  for (int i = 0; i < 3000 && !pred(); ++i) std::this_thread::sleep_for(10ms);
  return pred();
}

TEST_F(WatchResumeTest, SourceTaskStoppedInEachStageGoesOnAsOneVideo) {
  ASSERT_TRUE(test::makeClip(root() + "/orig.mp4", 6));
  // The first reply goes silent after a few bytes, so the download is stopped in the middle.
  state().devices.addSource(kSource, {.Path = root() + "/orig.mp4", .CutAfter = 4096, .Stalls = 1});

  // Stopped in the download: nothing of a job is left behind.
  runUntil([&](const Json& e) {
    return task(e, "stage", "download") && eventually([&] {
             std::error_code ec;
             return fs::file_size(work() + "/src-" + kSource + ".mp4", ec) >= 4096 && !ec;
           });
  });
  ASSERT_EQ(taskLines("s1").back()["state"], "paused");
  EXPECT_TRUE(jobFolders().empty());
  EXPECT_EQ(registrations(), 0);

  // Run again: stopped in the encode, with segments kept.
  runUntil([&](const Json& e) {
    return task(e, "stage", "transcode") && eventually([&] { return segmentsSoFar() >= 2; });
  });
  ASSERT_EQ(taskLines("s1").back()["state"], "paused");
  ASSERT_EQ(jobFolders().size(), 1u);
  const std::string job = jobFolders()[0];
  const Json encoding = savedState();
  EXPECT_EQ(encoding["phase"], "transcoding");
  EXPECT_EQ(registrations(), 0);

  // Run again: the same job goes on with its key; stopped in the upload once a few files are in.
  state().faults.add({"/u/*", "PUT", 0, "delay", 200, "", 300});
  runUntil([&](const Json& e) {
    return task(e, "stage", "upload") && eventually([&] { return stored().size() >= 3; });
  });
  ASSERT_EQ(taskLines("s1").back()["state"], "paused");
  ASSERT_EQ(jobFolders(), std::vector<std::string>{job});
  const Json uploading = savedState();
  EXPECT_EQ(uploading["key_hex"], encoding["key_hex"]);
  EXPECT_EQ(uploading["phase"], "encoded");
  const std::string vid = uploading["vid"];
  ASSERT_FALSE(vid.empty());
  EXPECT_EQ(registrations(), 1);
  const std::size_t before = stored().size();

  // Run again to the end: the registration is confirmed and only what is missing is sent.
  state().faults.clear();
  runUntil([&](const Json& e) { return task(e, "state", "done") || task(e, "state", "failed"); });
  const Json done = taskLines("s1").back();
  ASSERT_EQ(done["state"], "done") << done;
  EXPECT_EQ(done["vid"], vid);
  EXPECT_EQ(registrations(), 1);
  EXPECT_TRUE(jobFolders().empty());

  ASSERT_EQ(state().store.all().size(), 1u);
  auto video = state().store.get(vid);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->Status, "complete");
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  const auto sent = stored();
  EXPECT_GT(sent.size(), before);
  EXPECT_EQ(sent.size(), video->Files.size());
  for (const auto& [path, times] : sent) EXPECT_EQ(times, 1) << path;
}

}  // namespace
}  // namespace tavo::cmd
