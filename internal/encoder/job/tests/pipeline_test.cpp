/*
 * End-to-end tests of encoder::Run against the dev server fixture, each job working on a generated
 * two-second clip, a local file or a link served by the fixture or a raw HTTP server. PipelineTest
 * starts the server only when a test calls start, with verification on, and builds options that
 * point at it. Its run clears the event log, records every event and lets a callback cancel the
 * job's context. Tests then compare stage names, error texts, the server's stored video and
 * request log, and what is left in the work folder. Faults injected on server paths delay, drop or
 * fail requests to set up failures, stops and resumes.
 */
#include "internal/encoder/job/pipeline.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "internal/app/file_fingerprint.h"
#include "internal/encoder/fetch/disk_room.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/encoder/job/job_lock.h"
#include "internal/encoder/job/job_state.h"
#include "internal/encoder/server/errors.h"
#include "internal/encoder/server/job_endpoints.h"
#include "internal/encoder/testing/clip.h"
#include "internal/encoder/testing/dev_fixture.h"
#include "internal/encoder/testing/exchanges.h"
#include "internal/encoder/testing/small_disk.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::encoder {
namespace {

namespace fs = std::filesystem;
using test::DevFixture;
using test::EventLog;
using test::TempDir;

// A two-second clip with sound, made once for the whole suite.
const std::string& sampleClip() {
  // Both statics live for the whole process, so the clip is made on first use only and its folder
  // outlives every test.
  static TempDir dir;
  static std::string clip = [] {
    std::string path = dir / "sample clip.mp4";
    EXPECT_TRUE(test::makeClip(path, 2));
    return path;
  }();
  return clip;
}

// Turns events into names for order checks: a stage event becomes "stage:" plus its stage, for
// example "stage:upload", and progress events are dropped because how many arrive varies.
std::vector<std::string> names(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    std::string n = e.value("event", "");
    if (n == "stage") n += ":" + e.value("stage", "");
    if (n != "progress") out.push_back(n);
  }
  return out;
}

class PipelineTest : public DevFixture {
 protected:
  // Left empty so that no server runs until a test calls start, after changing the config if it
  // needs to.
  void SetUp() override {}

  void start(devserver::DevConfig config) {
    // Every started server verifies uploads, which the success tests check through Verified.
    config.Verify = true;
    startServer(std::move(config));
  }
  void start() { start(baseConfig()); }

  // Options for a local job on the shared clip: the fixture's server and session, work_ as the
  // work folder, the test ffmpeg and ffprobe, three workers.
  JobOptions options() {
    JobOptions o;
    o.Server = client_.Server;
    o.Session = test::kSession;
    o.Input = sampleClip();
    o.WorkDir = work_.path();
    o.FFmpeg = test::kFFmpegPath;
    o.FFprobe = test::kFFprobePath;
    o.Workers = 3;
    return o;
  }

  // Runs one job, collecting its events; `onEvent` may act on the job's context.
  Result<JobResult> run(const JobOptions& o, const std::function<void(const Event&, Context&)>& onEvent = {},
                        PipelineTimings timings = {}) {
    // Cleared on every run, so named and stageNames see only the latest job.
    log_.clear();
    auto ctx = Context::withCancel(Context::background());
    Emit record = log_.sink();
    // The event is logged before the callback sees it, so an event that triggers a cancel is
    // itself in the log.
    auto sink = [&](const Event& e) {
      record(e);
      if (onEvent) onEvent(e, *ctx);
    };
    return encoder::Run(ctx, sink, o, timings);
  }

  // Lists every entry of the work folder, files included; empty means the job left nothing behind.
  std::vector<std::string> jobFolders() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(work_.path())) out.push_back(e.path().string());
    return out;
  }

  std::vector<Event> named(const std::string& name) const { return log_.named(name); }
  std::vector<std::string> stageNames() const { return names(log_.all()); }

  TempDir work_;
  EventLog log_;
};

TEST_F(PipelineTest, LocalFileBecomesAVerifiedVideo) {
  start();
  auto r = run(options());
  ASSERT_TRUE(r.ok()) << r.error().message();
  // Stages run in this order, with the encoded and registered events between them.
  EXPECT_EQ(stageNames(),
            (std::vector<std::string>{"stage:config", "stage:transcode", "encoded", "stage:init",
                                      "registered", "stage:upload", "stage:verify", "stage:done"}));
  // Without a title the check and the result use the file's name, the registration sends none.
  EXPECT_EQ(r->Title, "sample clip");
  auto video = state().store.get(r->VID);
  ASSERT_TRUE(video.has_value());
  EXPECT_EQ(video->Status, "complete");
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  EXPECT_EQ(video->Registration["title"], "");
  EXPECT_EQ(video->Registration["filename"], "sample clip.mp4");
  EXPECT_EQ(video->Registration["watermark"], false);
  // A finished job removes its folder.
  EXPECT_TRUE(jobFolders().empty());
  auto encoded = named("encoded").at(0);
  // The two-second clip must report more than 1.5 s.
  EXPECT_GT(encoded["duration"].get<double>(), 1.5);
}

TEST_F(PipelineTest, IncompleteSettingsFailBeforeAnyJobFolder) {
  auto config = baseConfig();
  config.Settings = devserver::DevConfig::defaultSettings();
  // An hls_time of 0 makes the server's settings incomplete, so the job stops right after the
  // config stage.
  config.Settings["transcode"]["hls_time"] = 0;
  start(config);
  auto r = run(options());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "服务器返回的转码设置不完整");
  EXPECT_EQ(stageNames(), (std::vector<std::string>{"stage:config"}));
  EXPECT_TRUE(jobFolders().empty());

  JobOptions noServer = options();
  noServer.Server.clear();
  // An empty server address fails before any event is sent.
  EXPECT_EQ(run(noServer).error().message(), "没有设置服务器地址");
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(PipelineTest, JobFolderThatCannotBeMadeFailsWithTheSystemText) {
  start();
  JobOptions o = options();
  // The work folder is a regular file, so the job folder cannot be made beneath it; the message
  // carries the intended path and then the system's text.
  o.WorkDir = work_ / "a-file";
  std::ofstream(o.WorkDir) << "x";
  auto r = run(o);
  ASSERT_FALSE(r.ok());
  const std::string msg = r.error().message();
  EXPECT_TRUE(msg.starts_with("创建文件夹失败 " + o.WorkDir + "/job-")) << msg;
  EXPECT_TRUE(msg.ends_with(": 路径中有一部分不是文件夹")) << msg;
}

TEST_F(PipelineTest, DuplicateCheckStopsWarnsOrStaysSilent) {
  start();
  // A failed check (404) is silent and holds no claim.
  fault("/api/local/precheck", "fail", 404, 0);
  // The 404 run still uploads the clip, and the 500 run does too, so by the third run the library
  // holds it.
  ASSERT_TRUE(run(options()).ok());
  EXPECT_TRUE(named("warn").empty());
  state().faults.clear();

  // A 500 is a warning; the job goes on.
  fault("/api/local/precheck", "fail", 500, 1);
  ASSERT_TRUE(run(options()).ok());
  ASSERT_EQ(named("warn").size(), 1u);
  EXPECT_EQ(named("warn")[0]["msg"].get<std::string>().rfind("重复检测没做成（服务器返回 500：", 0), 0u);

  // The library now holds the file: the check says stop.
  auto r = run(options());
  ASSERT_FALSE(r.ok());
  ASSERT_NE(r.error().find<DuplicateStopError>(), nullptr);
  EXPECT_EQ(named("duplicate").size(), 1u);
  EXPECT_EQ(stageNames().back(), "duplicate");

  // -force goes past it.
  JobOptions forced = options();
  forced.Force = true;
  EXPECT_TRUE(run(forced).ok());
}

TEST_F(PipelineTest, RenewalThatSaysStopOnlyReports) {
  start();
  PipelineTimings fast;
  // Claim renewals fall due every 50 ms instead of the default.
  fast.claimRenewal = std::chrono::milliseconds(50);
  bool kept = false;
  auto r = run(
      options(),
      [&](const Event& e, Context&) {
        if (!kept && e.value("stage", "") == "transcode") {
          kept = true;
          // From the transcode stage on, the server counts this clip's file fingerprint as already
          // present.
          state().duplicates.keep(app::FileFingerprint(sampleClip()).value(), "已有");
        }
        // Sleeping at encoded lets renewals fall due and answer with a stop, which must only be
        // reported.
        if (e.value("event", "") == "encoded") std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Renewals keep falling due while the done line is read: none may follow it.
        if (e.value("stage", "") == "done") std::this_thread::sleep_for(std::chrono::milliseconds(200));
      },
      fast);
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_FALSE(named("duplicate").empty());
  EXPECT_EQ(stageNames().back(), "stage:done");
}

TEST_F(PipelineTest, MissingFilesAreUploadedAgainThreeTimesAtMost) {
  start();
  // Storage acknowledges but keeps nothing: the server keeps reporting the files missing.
  fault("/u/*", "drop", 200, 0);
  auto r = run(options());
  ASSERT_FALSE(r.ok());
  // Three re-uploads, then the 409 reply becomes the job's error.
  EXPECT_EQ(named("retry").size(), 3u);
  EXPECT_EQ(r.error().message().rfind("服务器返回 409：", 0), 0u) << r.error().message();
  EXPECT_EQ(jobFolders().size(), 1u);  // kept for a later start
}

TEST_F(PipelineTest, StoppedAfterRegistrationResumesWithoutUploadingAgain) {
  start();
  // Uploads are delayed by 2000 ms, so a cancel at registered lands before any upload finishes.
  fault("/u/*", "delay", 200, 0, 2000);
  auto first = run(options(), [](const Event& e, Context& ctx) {
    if (e.value("event", "") == "registered") ctx.cancel();
  });
  ASSERT_FALSE(first.ok());
  ASSERT_TRUE(test::exchangesEnded(state()));  // what the stopped run had sent is in
  ASSERT_EQ(jobFolders().size(), 1u);
  std::string vid = named("registered").at(0)["vid"];
  EXPECT_EQ(state().store.get(vid)->Status, "uploading");
  state().faults.clear();

  auto second = run(options());
  ASSERT_TRUE(second.ok()) << second.error().message();
  // The second start keeps the vid registered by the first.
  EXPECT_EQ(second->VID, vid);
  auto resumes = named("resume");
  ASSERT_EQ(resumes.size(), 2u);
  EXPECT_EQ(resumes[0]["phase"], "encoded");
  EXPECT_EQ(resumes[0]["vid"], vid);
  EXPECT_EQ(resumes[1]["phase"], "upload");
  // One retry only: the resumed job skips the first upload pass and sends just what the server
  // reports missing.
  EXPECT_EQ(named("retry").size(), 1u);  // the first pass was skipped; the server named what it misses
  EXPECT_EQ(named("encoded").size(), 1u);
  EXPECT_TRUE(state().store.get(vid)->Verified);
}

TEST_F(PipelineTest, UserCancelAbortsTheVideoAndRemovesTheFolder) {
  start();
  fault("/u/*", "delay", 200, 0, 2000);
  JobOptions o = options();
  auto r = run(o, [&](const Event& e, Context& ctx) {
    if (e.value("event", "") == "registered") {
      // The flag is set on o itself, which run received by reference, so the running job sees it.
      o.UserCancelled->store(true);
      ctx.cancel();
    }
  });
  ASSERT_FALSE(r.ok());
  std::string vid = named("registered").at(0)["vid"];
  EXPECT_EQ(state().store.get(vid)->Status, "aborted");
  EXPECT_TRUE(jobFolders().empty());
}

TEST_F(PipelineTest, FailedEncodeClearsTheKeyAndTheOutput) {
  start();
  JobOptions broken = options();
  // An ffmpeg that always fails makes the encode fail.
  broken.FFmpeg = "/bin/false";
  ASSERT_FALSE(run(broken).ok());
  ASSERT_EQ(jobFolders().size(), 1u);
  std::string folder = jobFolders()[0];
  EXPECT_FALSE(fs::exists(folder + "/out"));
  std::ifstream in(folder + "/state.json");
  std::string saved((std::istreambuf_iterator<char>(in)), {});
  // The kept state has an empty key and phase, and no out folder is left.
  EXPECT_NE(saved.find("\"key_hex\":\"\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"phase\":\"\""), std::string::npos) << saved;
}

TEST_F(PipelineTest, SecondProcessOnTheSameJobTouchesNothing) {
  start();
  // Learn the job folder from a stopped first start.
  fault("/u/*", "delay", 200, 0, 2000);
  ASSERT_FALSE(run(options(), [](const Event& e, Context& ctx) {
                 if (e.value("event", "") == "registered") ctx.cancel();
               }).ok());
  ASSERT_EQ(jobFolders().size(), 1u);
  std::string folder = jobFolders()[0];
  // The test holds the job folder's lock as a second process would.
  auto held = JobLock::acquire(folder);
  ASSERT_TRUE(held.ok());
  // busyWait of 200 ms keeps the wait for the held lock short.
  auto r = run(options(), {}, PipelineTimings{.busyWait = std::chrono::milliseconds(200)});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), kJobBusy);
  EXPECT_TRUE(fs::exists(folder + "/state.json"));
  EXPECT_TRUE(fs::exists(folder + "/out"));
}

TEST_F(PipelineTest, LinkJobDownloadsItsSourceOnce) {
  TempDir media;
  fs::copy_file(sampleClip(), media / "film.mp4");
  auto config = baseConfig();
  config.MediaDir = media.path();
  start(config);
  JobOptions o = options();
  o.Input = server().storageURL() + "/media/film.mp4";
  // Stopped after the download: the next start reuses the saved source.
  auto first = run(o, [](const Event& e, Context& ctx) {
    // The cancel comes after the download, at the transcode stage.
    if (e.value("stage", "") == "transcode") ctx.cancel();
  });
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(named("title").at(0)["title"], "film");

  auto r = run(o);
  ASSERT_TRUE(r.ok()) << r.error().message();
  auto stages = stageNames();
  // The second start reuses the saved source: no download stage and no download progress.
  EXPECT_EQ(std::count(stages.begin(), stages.end(), "stage:download"), 0);
  for (const auto& p : named("progress")) EXPECT_NE(p.value("stage", ""), "download");
  EXPECT_EQ(r->Title, "film");
  auto video = state().store.get(r->VID);
  EXPECT_EQ(video->Registration["title"], "film");
  EXPECT_EQ(video->Registration["filename"], "film.mp4");
  EXPECT_TRUE(video->Verified);
}

TEST_F(PipelineTest, DownloadCutShortIsRefusedAndFetchedAgainByTheNextStart) {
  TempDir media, made;
  ASSERT_TRUE(test::makeClip(made / "clip.mp4", 6));
  // Writes a whole copy and a cut copy of the six-second clip; the cut one is what the server
  // serves first.
  ASSERT_TRUE(test::makeCutCopies(made / "clip.mp4", made / "whole.mp4", media / "film.mp4"));
  auto config = baseConfig();
  config.MediaDir = media.path();
  start(config);
  JobOptions o = options();
  o.Input = server().storageURL() + "/media/film.mp4";

  auto cut = run(o);
  ASSERT_FALSE(cut.ok());
  // The cut download is caught before registration: the message names the expected 6 seconds.
  EXPECT_TRUE(cut.error().message().starts_with("视频文件不完整：应有 6 秒，只读出 "))
      << cut.error().message();
  EXPECT_TRUE(named("registered").empty());
  EXPECT_EQ(state().log.count("POST", "/api/local/init"), 0);
  // The kept job folder no longer names the cut download.
  std::vector<std::string> kept = jobFolders();
  ASSERT_EQ(kept.size(), 1u);
  std::error_code ec;
  int left = 0;
  // The src folder of the kept job holds no regular file, so the next start downloads again.
  for (const auto& e : fs::recursive_directory_iterator(fs::path(kept[0]) / "src", ec))
    left += e.is_regular_file();
  EXPECT_EQ(left, 0);

  fs::copy_file(made / "whole.mp4", media / "film.mp4", fs::copy_options::overwrite_existing);
  auto whole = run(o);
  ASSERT_TRUE(whole.ok()) << whole.error().message();
  auto stages = stageNames();
  // Exactly one download in the second start, giving a verified video of about six seconds.
  EXPECT_EQ(std::count(stages.begin(), stages.end(), "stage:download"), 1);
  auto video = state().store.get(whole->VID);
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  EXPECT_NEAR(video->Registration["duration"].get<double>(), 6, 0.2);
}

TEST_F(PipelineTest, WatermarkAskedWithoutServerImage) {
  start();
  JobOptions o = options();
  o.Watermark = true;
  auto r = run(o);
  ASSERT_TRUE(r.ok()) << r.error().message();
  // The server has no watermark image, so none is fetched and the registration says false.
  EXPECT_EQ(state().store.get(r->VID)->Registration["watermark"], false);
  EXPECT_EQ(state().log.count("GET", "/api/local/watermark"), 0);
}

TEST_F(PipelineTest, OversizedWatermarkFailsAndLeavesNoImageInTheKeptFolder) {
  start();
  TempDir dir;
  state().config.WatermarkImage = dir / "logo.png";  // the server says it has one
  // The watermark reply is one byte over kMaxImageBytes.
  fault("/api/local/watermark", "fail", 200, 1, 0,
        std::string(static_cast<std::size_t>(kMaxImageBytes) + 1, 'x'));
  JobOptions o = options();
  o.Watermark = true;
  auto r = run(o);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "下载水印图片失败: 图片超过 10MB");
  std::vector<std::string> kept = jobFolders();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(fs::exists(fs::path(kept[0]) / "state.json"));
  // The kept folder has its state but no partly written image.
  EXPECT_FALSE(fs::exists(fs::path(kept[0]) / "watermark.img"));
}

TEST_F(PipelineTest, PlaylistPosingAsAVideoIsRefusedBeforeTheServerHearsOfIt) {
  // A video of the user's that nobody offered, and a file and a link that are playlists naming it.
  TempDir home, media;
  const std::string diary = home / "diary.mp4";
  fs::copy_file(sampleClip(), diary);
  auto config = baseConfig();
  config.MediaDir = media.path();
  start(config);
  // Each hostile playlist is served both as a local file and as a link, and must be refused before
  // any precheck, init or stored video.
  for (const auto& [what, text] : test::hostilePlaylists(diary, media.path())) {
    SCOPED_TRACE(what);
    std::ofstream(media / "film.mp4", std::ios::binary | std::ios::trunc) << text;
    JobOptions o = options();
    o.Input = media / "film.mp4";
    auto local = run(o);
    ASSERT_FALSE(local.ok());
    EXPECT_EQ(local.error().message(), test::kPlaylistRefusal);
    // The local file is refused right after the config stage.
    EXPECT_EQ(stageNames(), std::vector<std::string>{"stage:config"});

    o.Input = server().storageURL() + "/media/film.mp4";
    auto link = run(o);
    ASSERT_FALSE(link.ok());
    EXPECT_EQ(link.error().message(), std::string("下载的文件不是视频: ") + test::kPlaylistRefusal);
    EXPECT_TRUE(named("registered").empty());
  }
  EXPECT_EQ(state().log.count("POST", "/api/local/precheck"), 0);
  EXPECT_EQ(state().log.count("POST", "/api/local/init"), 0);
  EXPECT_TRUE(state().store.all().empty());
}

TEST_F(PipelineTest, FailedDownloadsLeaveNothingOnASmallWorkDiskAndTheNextJobRuns) {
  // Mounts a 64 MiB tmpfs over the work folder; the test is skipped where that cannot be done.
  test::SmallDisk disk(work_.path(), 64 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  TempDir media;
  fs::copy_file(sampleClip(), media / "film.mp4");
  auto config = baseConfig();
  config.MediaDir = media.path();
  start(config);
  // A video without a length that never ends, and one that is no video at all.
  std::atomic<bool> release{false};
  test::RawHttpServer site([&](const test::RawRequest& r, test::RawConn& c) {
    // /junk.mp4 answers 8 MiB of one letter; any other path gets headers without a length and then
    // 256 KiB blocks of zeros until release is set or a write fails.
    if (r.target == "/junk.mp4") return c.reply(200, "video/mp4", std::string(8 << 20, 'j'));
    c.write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n\r\n");
    const std::string zeros(256 << 10, '\0');
    while (!release && c.write(zeros)) {
    }
    c.close();
  });
  struct Case {
    const char* path;
    std::string error;
  } cases[] = {{"/endless.mp4", kDownloadDiskFull}, {"/junk.mp4", "下载的文件不是视频: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    JobOptions o = options();
    o.Input = site.url(c.path);
    auto r = run(o);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message().starts_with(c.error)) << r.error().message();
    // After each failure no regular file may remain in any src folder.
    for (const auto& e : fs::recursive_directory_iterator(work_.path()))
      EXPECT_FALSE(e.is_regular_file() && e.path().parent_path().filename() == "src") << e.path();
  }
  // Lets the endless handler stop before the genuine job runs on the same disk.
  release = true;
  JobOptions o = options();
  o.Input = server().storageURL() + "/media/film.mp4";
  auto genuine = run(o);
  // The genuine download fits only if the failed ones freed their space.
  ASSERT_TRUE(genuine.ok()) << genuine.error().message();
  EXPECT_TRUE(state().store.get(genuine->VID)->Verified);
}

}  // namespace
}  // namespace tavo::encoder
