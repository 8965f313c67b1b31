// Server tasks of all three kinds through the agent and the real pipeline.
#include <gtest/gtest.h>

#include "internal/encoder/device/task_runner.h"
#include "internal/encoder/device/tests/agent_fixture.h"
#include "internal/encoder/server/errors.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using Json = nlohmann::ordered_json;

// Long enough for a real transcode, upload and check of a short clip.
constexpr auto kJobWait = std::chrono::seconds(90);

class TaskRunTest : public test::AgentFixture {
 protected:
  // The server verifies uploads and serves media_ under its storage URL at "/media/", which the
  // link tests use as a local address.
  void SetUp() override {
    devserver::DevConfig c = baseConfig();
    c.Verify = true;
    c.MediaDir = media_.path();
    startServer(std::move(c));
  }
  // The stage of every running line in order, repeats included.
  std::vector<std::string> stages(const std::string& id) const {
    std::vector<std::string> out;
    for (const Event& e : taskLines(id))
      if (e.value("state", "") == "running") out.push_back(e.value("stage", ""));
    return out;
  }
  // The task's entry in the server's device reports, or null until a heartbeat has carried it, so
  // lookups on it simply compare unequal.
  Json report(const std::string& id) {
    Json all = state().devices.describe()["reports"];
    for (const auto& r : all)
      if (r["id"] == id) return r;
    return nullptr;
  }

  test::TempDir media_;
};

TEST_F(TaskRunTest, FolderTaskRunsToAVerifiedVideo) {
  // The stem of this file becomes the title, and its size must appear as src_bytes on the done
  // line and on every running line.
  ASSERT_TRUE(test::makeClip(folder_ / "show/第1集.mp4", 2));
  const auto size = static_cast<int64_t>(std::filesystem::file_size(folder_ / "show/第1集.mp4"));
  queue({{"id", "f1"}, {"file", "show/第1集.mp4"}, {"series", "剧"}, {"episode", 1}, {"category_id", 2}});
  startAgent();
  ASSERT_TRUE(eventually([&] { return finished("f1"); }, kJobWait));
  auto lines = taskLines("f1");
  ASSERT_EQ(lines.front()["state"], "queued");
  Event done = lines.back();
  ASSERT_EQ(done["state"], "done") << done;
  EXPECT_EQ(done["title"], "第1集");
  EXPECT_EQ(done["src_bytes"], size);
  EXPECT_GT(done["out_bytes"].get<int64_t>(), 0);
  // Within 0.2 s of the 2 s clip.
  EXPECT_NEAR(done["duration"].get<double>(), 2.0, 0.2);
  EXPECT_EQ(done["series"], "剧");
  EXPECT_EQ(done["episode"], 1);
  auto s = stages("f1");
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(s.front(), "prepare");
  EXPECT_NE(std::find(s.begin(), s.end(), "transcode"), s.end());
  EXPECT_NE(std::find(s.begin(), s.end(), "upload"), s.end());
  for (const Event& e : lines)
    if (e["state"] == "running") {
      EXPECT_EQ(e["src_bytes"], size) << e;
    }
  // The job's own events stay inside the agent.
  EXPECT_TRUE(this->lines_.named("stage").empty());
  EXPECT_TRUE(this->lines_.named("progress").empty());

  auto video = state().store.get(done["vid"].get<std::string>());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->Status, "complete");
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  EXPECT_EQ(video->ClientID, kDevice);
  EXPECT_EQ(video->Registration["category_id"], 2);
  // The next heartbeat reports it done.
  ASSERT_TRUE(eventually([&] { return report("f1")["state"] == "done"; }));
  EXPECT_EQ(report("f1")["progress"], 1);
  EXPECT_EQ(report("f1")["vid"], done["vid"]);
}

TEST_F(TaskRunTest, SourceTaskDownloadsResumesAndCleansUp) {
  ASSERT_TRUE(test::makeClip(media_ / "orig.mp4", 2));
  const auto size = static_cast<int64_t>(std::filesystem::file_size(media_ / "orig.mp4"));
  // The server drops the first download at half the file, so the fetch resumes once and two GETs
  // are logged.
  state().devices.addSource("src000000001", {media_ / "orig.mp4", size / 2, 1, 0, 0});
  queue({{"id", "s1"},
         {"kind", "source"},
         {"src_vid", "src000000001"},
         {"ext", ".mp4"},
         {"original", true},
         {"profile", R"({"mode":"default"})"}});
  startAgent();
  ASSERT_TRUE(eventually([&] { return finished("s1"); }, kJobWait));
  Event done = taskLines("s1").back();
  ASSERT_EQ(done["state"], "done") << done;
  // The title is the downloaded file's stem, "src-" followed by the vid.
  EXPECT_EQ(done["title"], "src-src000000001");
  EXPECT_EQ(done["src_bytes"], size);
  auto s = stages("s1");
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0], "download");
  // The second task line comes from the download stage, which reports no source size.
  EXPECT_FALSE(taskLines("s1")[1].contains("src_bytes"));  // the download step has none
  EXPECT_EQ(state().log.count("GET", "/api/device/source/src000000001"), 2);
  auto video = state().store.get(done["vid"].get<std::string>());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->Registration["adopt_vid"], "src000000001");
  // The profile arrives as JSON text and is stored parsed.
  EXPECT_EQ(video->Registration["profile"]["mode"], "default");  // the parsed profile wins
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  // The downloaded original is deleted once the task is done.
  EXPECT_FALSE(std::filesystem::exists(work_ / "src-src000000001.mp4"));
}

// u1 names the server's own media address directly. u2 asks for parsing with no resolve answer set
// and fails at the parse stage. u3 resolves to that local address and is refused like u1, keeping
// the resolved title. No media GET is made and nothing is stored.
TEST_F(TaskRunTest, LinkTasksStayOnPublicAddresses) {
  ASSERT_TRUE(test::makeClip(media_ / "clip.mp4", 1));
  const std::string local = server().storageURL() + "/media/clip.mp4";
  state().devices.queueTask(kDevice, {{"id", "u1"}, {"kind", "url"}, {"url", local}});
  state().devices.queueTask(kDevice,
                            {{"id", "u2"}, {"kind", "url"}, {"url", "https://v.example/a"}, {"parse", true}});
  state().devices.queueTask(kDevice,
                            {{"id", "u3"}, {"kind", "url"}, {"url", "https://v.example/b"}, {"parse", true}});
  state().devices.setResolve("u3", local, "解析出的标题");
  startAgent();
  ASSERT_TRUE(eventually([&] { return finished("u1") && finished("u2") && finished("u3"); }, kJobWait));

  Event u1 = taskLines("u1").back();
  EXPECT_EQ(u1["state"], "failed");
  EXPECT_EQ(u1["msg"], "不能下载内网地址的视频");
  // A refused link reports zero source bytes on every line that carries the field.
  EXPECT_EQ(u1["src_bytes"], 0);
  for (const Event& e : taskLines("u1"))
    if (e.contains("src_bytes")) {
      EXPECT_EQ(e["src_bytes"], 0);
    }

  EXPECT_EQ(stages("u2"), std::vector<std::string>{"parse"});
  EXPECT_EQ(taskLines("u2").back()["msg"], "解析链接失败");
  EXPECT_FALSE(taskLines("u2").back().contains("src_bytes"));

  // The resolved link is checked like any other; the resolved title is kept.
  Event u3 = taskLines("u3").back();
  EXPECT_EQ(u3["msg"], "不能下载内网地址的视频");
  EXPECT_EQ(u3["title"], "解析出的标题");
  EXPECT_EQ(state().log.count("GET", "/media/clip.mp4"), 0);
  EXPECT_TRUE(state().store.all().empty());
}

// A resolve reply of exactly `bytes` bytes naming a loopback link, its title padding it out.
std::string resolveReply(std::size_t bytes) {
  const std::string head = R"({"url":"http://127.0.0.1:9/a.mp4","title":")", tail = R"("})";
  // Pads the title with 't' so the reply is exactly `bytes` long, counting head and tail.
  return head + std::string(bytes - head.size() - tail.size(), 't') + tail;
}

// A reply of exactly the limit is read and then refused for its loopback address; one byte more
// fails with the size text.
TEST_F(TaskRunTest, ResolveRepliesAreBoundedToWhatTheyHold) {
  const struct Case {
    const char* id;
    std::size_t bytes;
    std::string msg;
  } cases[] = {
      {"r1", static_cast<std::size_t>(kMaxResolveReplyBytes), "不能下载内网地址的视频"},  // read, then judged
      {"r2", static_cast<std::size_t>(kMaxResolveReplyBytes) + 1,
       "解析链接失败：服务器返回的内容超过 1048576 字节"},
  };
  startAgent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The fault answers one resolve request, so each case gets its own reply; tasks are queued
    // while the agent already runs.
    fault("/api/device/resolve", "fail", 200, 1, 0, resolveReply(c.bytes));
    queue({{"id", c.id}, {"kind", "url"}, {"url", "https://v.example/r"}, {"parse", true}});
    ASSERT_TRUE(eventually([&] { return finished(c.id); }, kJobWait));
    EXPECT_EQ(taskLines(c.id).back()["state"], "failed");
    EXPECT_EQ(taskLines(c.id).back()["msg"], c.msg);
  }
}

TEST_F(TaskRunTest, LinkTasksNeverReadLocalFiles) {
  // A readable file outside the watched folder, named by absolute and relative paths.
  ASSERT_TRUE(test::makeClip(media_ / "outside/private-diary.mp4", 1));
  const std::string diary = media_ / "outside/private-diary.mp4";
  // Relative to the test's working directory.
  const std::string relative = std::filesystem::relative(diary).string();
  struct Case {
    const char* id;
    Json task;
    std::string msg;
  };
  const Case cases[] = {
      {"l1", {{"kind", "url"}, {"url", diary}}, "只支持 http / https 链接"},
      {"l2", {{"kind", "url"}, {"url", relative}}, "只支持 http / https 链接"},
      {"l3", {{"kind", "url"}, {"url", "file://" + diary}}, "只支持 http / https 链接"},
      {"l4", {{"kind", "url"}, {"url", "http:///" + diary}}, "只支持 http / https 链接"},
      {"l5",
       {{"kind", "url"}, {"url", "https://v.example/c"}, {"parse", true}},
       "解析链接失败：只支持 http / https 链接"},
  };
  state().devices.setResolve("l5", diary, "日记");
  for (const Case& c : cases) {
    Json task = c.task;
    task["id"] = c.id;
    queue(task);
  }
  startAgent();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(eventually([&] { return finished(c.id); }, kJobWait));
    Event last = taskLines(c.id).back();
    EXPECT_EQ(last["state"], "failed");
    EXPECT_EQ(last["msg"], c.msg);
    auto s = stages(c.id);
    EXPECT_EQ(std::find(s.begin(), s.end(), "prepare"), s.end());  // the job never started
    // The failure text also reaches the server's report.
    EXPECT_TRUE(eventually([&] { return report(c.id)["msg"] == c.msg; }));
  }
  EXPECT_TRUE(state().store.all().empty());
  EXPECT_EQ(state().log.count("GET", "/api/local/config"), 0);  // no job was run
}

TEST_F(TaskRunTest, StopDuringAJobPausesTheTask) {
  ASSERT_TRUE(test::makeClip(folder_ / "clip.mp4", 2));
  // Uploads are delayed 60 s, so p1 is still uploading when the agent stops. p2's resolve is
  // delayed the same way.
  fault("/u/*", "delay", 200, 0, 60000);  // uploads are held until the agent stops
  queue({{"id", "p1"}, {"file", "clip.mp4"}});
  fault("/api/device/resolve", "delay", 200, 0, 60000);
  queue({{"id", "p2"}, {"kind", "url"}, {"url", "https://v.example/x"}, {"parse", true}});
  startAgent();
  ASSERT_TRUE(eventually(
      [&] {
        auto s = stages("p1");
        return std::find(s.begin(), s.end(), "upload") != s.end();
      },
      kJobWait));
  // While the task runs the file list is sent only when the last one is old enough.
  bool kept = false, fresh = false;
  // Both kinds of heartbeat must be seen within 10 s: one with keep_files and no file list, and
  // one that carries a list.
  ASSERT_TRUE(eventually(
      [&] {
        Json beat = state().devices.lastBeat(kDevice);
        if (beat["keep_files"] == true) {
          kept = true;
          EXPECT_TRUE(beat["files"].is_null());
        } else if (beat["files"].is_array()) {
          fresh = true;
        }
        return kept && fresh;
      },
      10s));
  // busy counts the running task and the one waiting behind it.
  EXPECT_EQ(state().devices.lastBeat(kDevice)["busy"], 2);  // one running, one waiting
  stopAgent();
  Event last = taskLines("p1").back();
  EXPECT_EQ(last["state"], "paused");
  EXPECT_EQ(last["msg"], "电脑端已停止，已转好的部分保留");
  EXPECT_TRUE(last.contains("src_bytes"));
  // The way out carried the pause to the server.
  EXPECT_EQ(report("p1")["state"], "paused");
  EXPECT_EQ(report("p1")["msg"], "电脑端已停止，已转好的部分保留");
  // The job folder stays for a later resume; the video is not given up.
  EXPECT_EQ(state().store.all().size(), 1u);
  EXPECT_NE(state().store.all().front().Status, "aborted");
  // p2 waited behind p1 and never got past queued.
  EXPECT_EQ(states("p2"), std::vector<std::string>{"queued"});
}

TEST_F(TaskRunTest, DisabledWhileATaskRunsEndsItAsPausedFirst) {
  ASSERT_TRUE(test::makeClip(folder_ / "clip.mp4", 2));
  fault("/u/*", "delay", 200, 0, 60000);
  queue({{"id", "d1"}, {"file", "clip.mp4"}});
  startAgent();
  ASSERT_TRUE(eventually(
      [&] {
        auto s = stages("d1");
        return std::find(s.begin(), s.end(), "upload") != s.end();
      },
      kJobWait));
  // Disabling the device makes Watch end with DeviceDisabledError, and the running task first ends
  // paused.
  state().devices.setDisabled(true);
  ASSERT_TRUE(eventually([&] { return ended(); }, 20s));
  EXPECT_TRUE(result().is<DeviceDisabledError>());
  // Watch returned only after the task's last line.
  EXPECT_EQ(taskLines("d1").back()["state"], "paused");
}

// Each hostile playlist is placed in the watched folder as a .mp4 and also served as a source
// original. Both kinds of task must fail with the playlist refusal before any precheck or init
// request, leaving nothing stored.
TEST_F(TaskRunTest, PlaylistsPosingAsVideosAreRefusedOnBothRoads) {
  // A video of the user's outside the watched folder, named by files of the folder and by
  // originals that the server hands out.
  const std::string diary = media_ / "private/diary.mp4";
  ASSERT_TRUE(test::makeClip(diary, 1));
  std::vector<std::string> ids;
  int n = 0;
  for (const auto& [what, text] : test::hostilePlaylists(diary, folder_ / "show")) {
    const std::string k = std::to_string(n++);
    const std::string name = "show/p" + k + ".mp4";
    test::writeFile(folder_ / name, 0);
    std::ofstream(folder_ / name, std::ios::binary) << text;
    queue({{"id", "f" + k}, {"file", name}});
    // Twelve characters for k below 10, the same length as the source ids that fetchSource
    // accepts.
    const std::string vid = "playlist000" + k;
    std::ofstream(media_ / ("orig" + k + ".mp4"), std::ios::binary) << text;
    state().devices.addSource(vid, {media_ / ("orig" + k + ".mp4")});
    queue({{"id", "s" + k}, {"kind", "source"}, {"src_vid", vid}, {"ext", ".mp4"}});
    ids.insert(ids.end(), {"f" + k, "s" + k});
  }
  startAgent();
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(eventually([&] { return finished(id); }, kJobWait));
    Event last = taskLines(id).back();
    EXPECT_EQ(last["state"], "failed");
    EXPECT_EQ(last["msg"], test::kPlaylistRefusal);
    EXPECT_TRUE(eventually([&] { return report(id)["msg"] == test::kPlaylistRefusal; }));
  }
  EXPECT_EQ(state().log.count("POST", "/api/local/precheck"), 0);
  EXPECT_EQ(state().log.count("POST", "/api/local/init"), 0);
  EXPECT_TRUE(state().store.all().empty());
}

}  // namespace
}  // namespace tavo::encoder
