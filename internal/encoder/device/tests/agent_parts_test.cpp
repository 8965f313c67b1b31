// The small rules of the device agent: reports, heartbeat texts, task options, the translator.
#include <gtest/gtest.h>

#include "internal/encoder/device/beat_message.h"
#include "internal/encoder/device/preview_maker.h"
#include "internal/encoder/device/report_store.h"
#include "internal/encoder/device/source_fetch.h"
#include "internal/encoder/device/task_runner.h"
#include "internal/encoder/device/task_translator.h"
#include "internal/encoder/device/watcher.h"
#include "internal/encoder/server/errors.h"
#include "internal/encoder/testing/dev_fixture.h"
#include "internal/platform/http/http_error.h"
#include "internal/transcode/local_input.h"

namespace tavo::encoder {
namespace {

// 201 distinct ids overflow the 200-report limit, so t0, the oldest, is evicted; updating t5 keeps
// its place.
TEST(ReportStoreTest, KeepsTheLatest200InOrderOfFirstReport) {
  ReportStore store;
  for (int i = 0; i < 201; ++i)
    store.set("t" + std::to_string(i), [](app::DeviceTaskReport& r) { r.State = "running"; });
  store.set("t5", [](app::DeviceTaskReport& r) { r.Progress = 0.5; });
  auto reports = store.reports();
  ASSERT_EQ(reports.size(), 200u);
  EXPECT_EQ(reports.front().ID, "t1");
  EXPECT_EQ(reports.back().ID, "t200");
  // A change touches only its own fields.
  EXPECT_EQ(reports[4].ID, "t5");
  EXPECT_EQ(reports[4].State, "running");
  EXPECT_EQ(reports[4].Progress, 0.5);
  // The dropped id starts afresh at the end.
  store.set("t0", [](app::DeviceTaskReport&) {});
  EXPECT_EQ(store.reports().back().ID, "t0");
  EXPECT_EQ(store.reports().back().State, "");
  // Re-adding t0 evicted t1, the oldest left, so t2 now comes first.
  EXPECT_EQ(store.reports().front().ID, "t2");
}

// Every set counts as one change, even for a repeated id. pauseRunning counts once, only when it
// pauses something, and keeps stage and progress.
TEST(ReportStoreTest, CountsChangesAndPausesWhatStillRuns) {
  ReportStore store;
  EXPECT_EQ(store.changes(), 0u);
  store.set("done", [](app::DeviceTaskReport& r) { r.State = "done"; });
  store.set("busy", [](app::DeviceTaskReport& r) {
    r.State = "running";
    r.Stage = "upload";
  });
  store.set("busy", [](app::DeviceTaskReport& r) { r.Progress = 0.5; });
  EXPECT_EQ(store.changes(), 3u);
  store.pauseRunning("停了");
  EXPECT_EQ(store.changes(), 4u);
  auto reports = store.reports();
  EXPECT_EQ(reports[0].State, "done");
  EXPECT_EQ(reports[0].Msg, "");
  EXPECT_EQ(reports[1].State, "paused");
  EXPECT_EQ(reports[1].Msg, "停了");
  EXPECT_EQ(reports[1].Stage, "upload");
  EXPECT_EQ(reports[1].Progress, 0.5);
  // Nothing left running: nothing changes.
  store.pauseRunning("停了");
  EXPECT_EQ(store.changes(), 4u);
}

TEST(BeatMessageTest, TextByStatus) {
  auto api = [](int status, std::string msg) { return APIError{status, std::move(msg), {}}.error(); };
  struct Case {
    Error err;
    std::string text;
  };
  // Connection failures and unknown errors share one retry text. A 409 shows the server's message
  // alone, and a 5xx shows the status whether or not there is a message. A 400 with a message gets
  // its own text, but an empty 400 falls back to the plain status text used for other codes.
  const Case cases[] = {
      {connectFailed(http::HttpError::make(http::HttpError::Kind::kConnect)),
       "连不上服务器（网络问题），会自动重试"},
      {Error("别的"), "连不上服务器（网络问题），会自动重试"},
      {http::HttpError::make(http::HttpError::Kind::kTooLarge), "服务器的心跳回复太大，没有接收，会自动重试"},
      {api(400, "缺少电脑编号"), "服务器拒绝了心跳数据：缺少电脑编号"},
      {api(409, "编号被占用"), "编号被占用"},
      {api(502, "网关"), "服务器出错（HTTP 502），稍后自动重试"},
      {api(500, ""), "服务器出错（HTTP 500），稍后自动重试"},
      {api(404, "没有"), "服务器返回 HTTP 404：没有"},
      {api(400, ""), "服务器返回 HTTP 400"},
  };
  for (const Case& c : cases) EXPECT_EQ(beatMessage(c.err), c.text) << c.err.message();
}

// The label is the last path component, with a trailing separator ignored and either slash
// accepted; the root and the empty string both give an empty label.
TEST(BeatMessageTest, FolderLabel) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/a/Videos/", "Videos"},    {"/home/a/Videos", "Videos"}, {"/", ""},
      {"C:\\Users\\a\\下载\\", "下载"}, {"plain", "plain"},           {"", ""},
  };
  for (const auto& [folder, label] : cases) EXPECT_EQ(folderLabel(folder), label) << folder;
}

// With the default timings the idle wait is 20 s and the busy wait 6 s. After failures the wait
// starts at 5 s and doubles, capped at the interval: idle with 2 failures gives 10 s and with 3
// gives 20 s, while busy with 2 gives 6 s.
TEST(BeatPauseTest, BacksOffUpToTheInterval) {
  const WatchTimings t;  // the real waits
  struct Case {
    bool busy;
    int failures;
    int tenths;  // of a second
  };
  const Case cases[] = {
      {false, 0, 200},  {false, 1, 50}, {false, 2, 100}, {false, 3, 200}, {false, 4, 200},
      {false, 30, 200}, {true, 0, 60},  {true, 1, 50},   {true, 2, 60},   {true, 3, 60},
  };
  for (const Case& c : cases)
    EXPECT_EQ(watcher::pauseAfter(t, c.busy, c.failures), std::chrono::milliseconds(c.tenths * 100))
        << c.busy << " " << c.failures;
}

// An extension must start with a dot, fit in 10 bytes including it, and hold no backslash, NUL or
// newline; it comes back lowercased. dir/x.mov gives .mov, while .mp4/x gives none.
TEST(SourceFetchTest, ExtensionAndIdRules) {
  const std::pair<std::string, std::string> cases[] = {
      {".mp4", ".mp4"},
      {".MKV", ".mkv"},
      {"mp4", ""},  // no dot: no extension
      {"", ""},
      {".abcdefghij", ""},  // 11 bytes
      {".abcdefghi", ".abcdefghi"},
      {".a\\b", ""},
      {std::string(".mp\0", 4), ""},
      {".mp\n", ""},
      {"dir/x.mov", ".mov"},
      {".mp4/x", ""},
  };
  for (const auto& [ext, want] : cases) EXPECT_EQ(sourceExtension(ext), want) << ext;
  // Exactly 12 characters, each a lowercase letter or a digit; 11 characters, an uppercase letter
  // or a slash each fail.
  EXPECT_TRUE(validSourceID("abc123def456"));
  EXPECT_FALSE(validSourceID("abc123def45"));
  EXPECT_FALSE(validSourceID("ABC123def456"));
  EXPECT_FALSE(validSourceID("abc123def45/"));
}

TEST(TaskOptionsTest, FilledFromTheTask) {
  WatchOptions w;
  w.Base.Server = "http://s";
  w.Base.Workers = 3;
  w.Base.Profile.Mode = "compress";
  w.ID = "dev1";
  w.Name = "客厅";
  AgentCore core(w, {});

  app::DeviceTask folder;
  folder.Title = "片名";
  folder.CategoryID = 7;
  folder.Series = "剧";
  folder.Season = 2;
  folder.Episode = 3;
  folder.Watermark = true;
  folder.Force = true;
  JobOptions o = taskOptions(core, folder, "/w/a.mp4");
  EXPECT_EQ(o.Input, "/w/a.mp4");
  EXPECT_EQ(o.Title, "片名");
  EXPECT_EQ(o.CategoryID, 7);
  EXPECT_EQ(o.SeriesTitle, "剧");
  EXPECT_EQ(o.Season, 2);
  EXPECT_EQ(o.Episode, 3);
  EXPECT_TRUE(o.Watermark);
  EXPECT_TRUE(o.Force);
  EXPECT_EQ(o.ClientID, "dev1");
  EXPECT_EQ(o.ClientName, "客厅");
  EXPECT_EQ(o.Workers, 3);
  EXPECT_FALSE(o.PublicOnly);
  // Each task gets its own cancel flag rather than the base one.
  EXPECT_NE(o.UserCancelled, w.Base.UserCancelled);

  app::DeviceTask original = folder;
  original.Original = true;
  // Original swaps in the original profile for a non-source task.
  EXPECT_EQ(taskOptions(core, original, "x").Profile.Mode, "original");

  app::DeviceTask link;
  link.Kind = "url";
  link.Referer = "https://ref.example/";
  // A link task is limited to public output and carries its referer.
  JobOptions l = taskOptions(core, link, "https://v.example/a.mp4");
  EXPECT_TRUE(l.PublicOnly);
  EXPECT_EQ(l.Referer, "https://ref.example/");

  // The parsed profile of a source task wins over "original".
  app::DeviceTask source;
  source.Kind = "source";
  source.Original = true;
  source.SrcVID = "abc123def456";
  // The profile arrives as JSON text and goes through app::ParseProfile.
  source.Profile = R"({"mode":"custom","renditions":["720p"]})";
  JobOptions s = taskOptions(core, source, "/w/src-abc123def456.mp4");
  EXPECT_EQ(s.Profile.Mode, "custom");
  EXPECT_EQ(s.Profile.Renditions, std::vector<std::string>{"720p"});
  EXPECT_EQ(s.AdoptVID, "abc123def456");
}

TEST(PreviewArgsTest, ExactCommand) {
  // The full ffmpeg command for a start at 180 s. It reads only a local file, takes a 20 s clip
  // scaled to 360 lines with even sizes, encodes fast x264 with AAC, and -fs caps the output at 11
  // MiB.
  EXPECT_EQ(previewArgs(180, "/in.mp4", "/out/p.mp4"),
            (std::vector<std::string>{
                "-hide_banner",
                "-loglevel",
                "error",
                "-y",
                "-ss",
                "180.0",
                "-protocol_whitelist",
                "file",
                "-format_whitelist",
                transcode::localInputOptions()[3],
                "-i",
                "/in.mp4",
                "-t",
                "20",
                "-vf",
                "scale=-2:360:force_original_aspect_ratio=decrease,scale=trunc(iw/2)*2:trunc(ih/2)*2",
                "-pix_fmt",
                "yuv420p",
                "-c:v",
                "libx264",
                "-preset",
                "ultrafast",
                "-crf",
                "31",
                "-maxrate",
                "1200k",
                "-bufsize",
                "2400k",
                "-c:a",
                "aac",
                "-b:a",
                "64k",
                "-ac",
                "2",
                "-movflags",
                "+faststart",
                "-fs",
                "11534336",
                "/out/p.mp4"}));
  // Index 5 is the -ss value, printed with one decimal even for 0.
  EXPECT_EQ(previewArgs(0, "a", "b")[5], "0.0");
  // A duration of up to 120 s starts at 0; 121 gives 36.3 and 600 gives 180, 30 % of the duration
  // in both cases.
  const std::pair<double, double> starts[] = {{60, 0}, {120, 0}, {600, 180}, {121, 36.3}, {0, 0}};
  for (const auto& [duration, start] : starts) EXPECT_DOUBLE_EQ(previewStart(duration), start) << duration;
}

class TranslatorTest : public ::testing::Test {
 protected:
  // The core's rtask lines go to lines_ with a 150 ms progress gap, so the 200 ms sleeps below
  // clear it.
  TranslatorTest() : core_(options(), timings()) {}

  static WatchTimings timings() {
    WatchTimings t;
    t.taskProgressGap = std::chrono::milliseconds(150);
    return t;
  }
  WatchOptions options() {
    WatchOptions w;
    w.OnTask = lines_.sink();
    return w;
  }
  // The p of every running line after the first `skip`.
  std::vector<std::pair<std::string, double>> running() const {
    std::vector<std::pair<std::string, double>> out;
    for (const Event& e : lines_.named("rtask")) out.emplace_back(e.value("stage", ""), e.value("p", -1.0));
    return out;
  }

  test::EventLog lines_;
  // Declared after lines_ so the sink that options() takes from it exists before the core is
  // built.
  AgentCore core_;
};

TEST_F(TranslatorTest, ProgressIsThrottledStagesAlwaysShow) {
  app::DeviceTask t;
  t.ID = "t1";
  t.File = "a.mp4";
  TaskTranslator tr(core_, t, 1234);
  auto progress = [&](const char* stage, double p) {
    tr({{"event", "progress"}, {"stage", stage}, {"p", p}});
  };
  progress("transcode", 0.42);   // first line: at once
  progress("transcode", 0.425);  // within the gap and too small a step
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  progress("transcode", 0.425);                   // past the gap but still too small a step
  progress("transcode", 0.6);                     // past the gap, big step
  tr({{"event", "stage"}, {"stage", "upload"}});  // a stage always gives a line
  progress("upload", 0);                          // p went down, but within the gap
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  progress("upload", 0);                   // p went down, gap passed
  tr({{"event", "log"}, {"msg", "x"}});    // dropped
  tr({{"event", "stage"}, {"stage", 5}});  // not a text: empty stage
  // The upload line at 0 first waits out the gap left by the 0.6 line, since the stage line does
  // not reset the throttle. A non-text stage gives an empty stage at p 0.
  EXPECT_EQ(running(), (std::vector<std::pair<std::string, double>>{
                           {"transcode", 0.42}, {"transcode", 0.6}, {"upload", 0}, {"upload", 0}, {"", 0}}));
  for (const Event& e : lines_.named("rtask")) {
    EXPECT_EQ(e["src_bytes"], 1234);
    EXPECT_EQ(e["state"], "running");
    EXPECT_EQ(e["file"], "a.mp4");
  }
  // The single report holds the last stage, empty from the non-text stage event, and the last
  // progress, 0.
  auto reports = core_.reports.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Stage, "");
  EXPECT_EQ(reports[0].Progress, 0);
}

TEST_F(TranslatorTest, KeepsTitleAndEncodedValues) {
  app::DeviceTask t;
  t.ID = "t2";
  TaskTranslator tr(core_, t, 0);
  tr({{"event", "encoded"}, {"bytes", 4096}, {"duration", 2.5}, {"files", 3}});
  tr({{"event", "encoded"}, {"bytes", "many"}, {"duration", "long"}});  // other types leave them
  tr({{"event", "title"}, {"title", "从网页来的"}});
  tr({{"event", "title"}, {"title", ""}});
  EXPECT_EQ(tr.storedBytes(), 4096);
  EXPECT_EQ(tr.duration(), 2.5);
  EXPECT_EQ(tr.task().Title, "从网页来的");
  tr({{"event", "stage"}, {"stage", "upload"}});
  // Later lines carry the kept title, since each line is built from the translator's own task.
  EXPECT_EQ(lines_.named("rtask").back()["title"], "从网页来的");
}

}  // namespace
}  // namespace tavo::encoder
