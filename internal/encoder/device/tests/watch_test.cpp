// The agent against the stand-in server: heartbeats, long poll, queues, previews and the ways out.
#include "internal/encoder/device/watch.h"

#include <gtest/gtest.h>

#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/device/tests/agent_fixture.h"
#include "internal/encoder/device/watcher.h"
#include "internal/encoder/server/errors.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;
using test::AgentFixture;
using test::eventually;
using Json = nlohmann::ordered_json;

class WatchTest : public AgentFixture {
 protected:
  Json lastBeat() { return state().devices.lastBeat(kDevice); }
  int beats() { return state().devices.beats(kDevice); }
  std::vector<Event> beatLines() { return lines_.named("beat"); }
};

TEST_F(WatchTest, RefusesMissingOptions) {
  for (auto clear : {+[](WatchOptions& w) { w.Base.Server.clear(); }, +[](WatchOptions& w) { w.ID.clear(); },
                     +[](WatchOptions& w) { w.Folder.clear(); }}) {
    WatchOptions w = options();
    clear(w);
    EXPECT_EQ(Watch(Context::background(), w).message(), "缺少服务器地址、电脑编号或监控文件夹");
  }
}

TEST_F(WatchTest, HeartbeatCarriesTheDeviceAndItsFiles) {
  const int64_t old =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count() -
      600;
  startAgent();
  ASSERT_TRUE(eventually([&] { return !beatLines().empty(); }));
  Json body = lastBeat();
  EXPECT_EQ(body["id"], kDevice);
  EXPECT_EQ(body["name"], "测试电脑");
  EXPECT_EQ(body["os"], "linux");
  EXPECT_EQ(body["version"], "1.11.3");
  EXPECT_EQ(body["folder"], std::filesystem::path(folder_.path()).filename().string());
  EXPECT_EQ(body["busy"], 0);
  EXPECT_TRUE(body["files"].is_null());  // an empty folder
  EXPECT_EQ(body["tasks"], Json::array());
  EXPECT_EQ(body["keep_files"], false);
  EXPECT_EQ(beatLines().front(), (Event{{"event", "beat"}, {"ok", true}, {"msg", ""}}));

  // A finished download shows up ready, one still downloading never does.
  test::writeFile(folder_ / "film.mkv", 100);
  test::writeFile(folder_ / "film2.mp4.part", 100);
  test::setMTime(folder_ / "film.mkv", old);
  test::setMTime(folder_ / "film2.mp4.part", old);
  ASSERT_TRUE(eventually([&] { return lastBeat()["files"].is_array(); }));
  int seen = beats();
  ASSERT_TRUE(eventually([&] { return beats() >= seen + 2; }));
  Json files = lastBeat()["files"];
  ASSERT_EQ(files.size(), 2u);
  for (const auto& f : files) {
    EXPECT_EQ(f["ready"], f["name"] == "film.mkv") << f.dump();
    EXPECT_EQ(f["size"], 100);
    EXPECT_EQ(f["mtime"], old);
  }
}

TEST_F(WatchTest, FailuresBackOffAndAreReported) {
  fault("/api/device/heartbeat", "fail", 500, 4);
  WatchTimings t = test::quickTimings();
  // Units long enough that the wrong pause each bound rules out lies a whole unit away: the
  // measured gaps also hold the next beat and the machine's scheduling.
  t.failureUnit = 500ms;
  t.idleInterval = 3000ms;
  startAgent(options(), t);
  ASSERT_TRUE(eventually([&] { return beatLines().size() >= 6; }));
  stopAgent();
  auto b = beatLines();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b[i]["ok"], false);
    EXPECT_EQ(b[i]["msg"], "服务器出错（HTTP 500），稍后自动重试");
  }
  EXPECT_EQ(b[4]["ok"], true);
  auto logs = lines_.named("log");
  ASSERT_EQ(logs.size(), 4u);
  EXPECT_TRUE(logs[0]["msg"].get<std::string>().starts_with("心跳失败：")) << logs[0];

  // Pauses of 500, 1000, 2000 and 3000 (the interval caps 4000) ms, then the interval after a
  // success. Each stays under the next larger pause a fault would give (a doubling from the first
  // failure: 1000 first; no cap: 4000).
  auto times = beatTimes();
  const int expected[] = {500, 1000, 2000, 3000, 3000};
  for (int i = 0; i < 5; ++i) {
    auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(times[i + 1] - times[i]).count();
    EXPECT_GE(gap, expected[i] - 5) << "pause " << i;
    EXPECT_LT(gap, expected[i] + 500) << "pause " << i;
  }
}

TEST_F(WatchTest, TooManyRequestsStaysQuiet) {
  fault("/api/device/heartbeat", "fail", 429, 2);
  startAgent();
  ASSERT_TRUE(eventually([&] { return beats() >= 2; }));
  stopAgent();
  for (const Event& b : beatLines()) EXPECT_EQ(b["ok"], true);
  EXPECT_TRUE(lines_.named("log").empty());
  // Every heartbeat request reached the server; the two refused ones only the log.
  EXPECT_TRUE(
      eventually([&] { return state().log.count("POST", "/api/device/heartbeat") == beats() + 2; }, 2s));
}

TEST_F(WatchTest, ServerEndsTheAgent) {
  struct Case {
    const char* name;
    std::function<void(devserver::DevState&)> act;
    std::string_view text;
    bool disabled;
  };
  const Case cases[] = {
      {"disabled", [](devserver::DevState& s) { s.devices.setDisabled(true); }, contract::kDeviceDisabled,
       true},
      {"403",
       [](devserver::DevState& s) {
         s.faults.add({"/api/device/heartbeat", "", 0, "fail", 403});
       },
       contract::kDeviceDisabled, true},
      {"403 past the reply cap",
       [](devserver::DevState& s) {
         s.faults.add({"/api/device/heartbeat", "", 0, "fail", 403, std::string(5 << 20, 'x')});
       },
       contract::kDeviceDisabled, true},
      {"expired", [](devserver::DevState& s) { s.accounts.expire(true); }, contract::kLoginExpired, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startServer();
    c.act(state());
    lines_.clear();
    startAgent();
    ASSERT_TRUE(eventually([&] { return ended(); }));
    stopAgent();
    Error e = result();
    EXPECT_EQ(e.message(), c.text);
    EXPECT_EQ(e.is<DeviceDisabledError>(), c.disabled);
    EXPECT_EQ(e.is<LoginExpiredError>(), !c.disabled);
    EXPECT_TRUE(beatLines().empty());
  }
}

TEST_F(WatchTest, LongPollThatEndsAtOnceDoesNotSpin) {
  fault("/api/device/wait", "drop", 200, 0);  // an empty 200 reply at once, every time
  startAgent();
  std::this_thread::sleep_for(2500ms);
  stopAgent();
  int polls = state().log.count("GET", "/api/device/wait");
  EXPECT_GE(polls, 2);
  EXPECT_LE(polls, 4);
}

TEST_F(WatchTest, PendingWakesTheHeartbeatAcrossAServerRestart) {
  WatchTimings t = test::quickTimings();
  t.idleInterval = 60s;  // only the long poll can bring the task early
  startAgent(options(), t);
  ASSERT_TRUE(eventually([&] { return beats() >= 1; }));
  std::this_thread::sleep_for(300ms);
  // The server goes away while the long poll waits (the log only holds answered requests), and comes back.
  state().api->stop();
  std::this_thread::sleep_for(500ms);
  ASSERT_FALSE(state().api->start());
  queue({{"id", "gone1"}, {"file", "deleted.mp4"}, {"title", "删了"}});
  ASSERT_TRUE(eventually([&] { return finished("gone1"); }, 10s));
  EXPECT_EQ(beats(), 2);
  // The task's first line is "queued"; a missing file fails before the job, with no "prepare".
  EXPECT_EQ(states("gone1"), (std::vector<std::string>{"queued", "failed"}));
  Event failed = taskLines("gone1").back();
  EXPECT_EQ(failed["msg"], "文件不在监控文件夹里，或已经被删除");
  EXPECT_EQ(failed["title"], "删了");
  EXPECT_FALSE(failed.contains("src_bytes"));
  EXPECT_GT(failed["at"].get<int64_t>(), 1'700'000'000);
  stopAgent();
}

TEST_F(WatchTest, FullQueuesRefuseTasksAndPreviews) {
  // The runner is held by a source download that the server holds back.
  fault("/api/device/source/*", "delay", 200, 1, 20000);
  fault("/api/device/preview", "delay", 200, 1, 3000);
  state().devices.addSource("abc123def456", {folder_ / "none.mp4"});
  queue({{"id", "hold"}, {"kind", "source"}, {"src_vid", "abc123def456"}, {"ext", ".mp4"}});
  state().devices.queuePreview(kDevice, "first.mp4");
  WatchTimings patient = test::quickTimings();
  patient.sourceStall = 60s;  // the held download is not given up as stalled
  startAgent(options(), patient);
  ASSERT_TRUE(eventually([&] { return states("hold").size() >= 2; }));
  std::this_thread::sleep_for(200ms);  // the first preview is on its way

  std::vector<Json> many;
  for (int i = 0; i < 1001; ++i) many.push_back({{"id", "q" + std::to_string(i)}, {"file", "x.mp4"}});
  state().devices.queueTasks(kDevice, std::move(many));
  for (int i = 0; i < 9; ++i) state().devices.queuePreview(kDevice, "p" + std::to_string(i) + ".mp4");
  ASSERT_TRUE(eventually([&] { return !taskLines("q999").empty(); }));
  // The 1001st task only gets a report, which the next heartbeat carries.
  Json refused;
  Json beat;
  ASSERT_TRUE(eventually([&] {
    beat = lastBeat();
    for (const auto& r : beat["tasks"])
      if (r["id"] == "q1000") refused = r;
    return !refused.is_null();
  }));
  EXPECT_TRUE(taskLines("q1000").empty());
  EXPECT_EQ(refused["state"], "failed");
  EXPECT_EQ(refused["msg"], "电脑上排队太多，放不下");
  EXPECT_EQ(beat["busy"], 1001);  // 1000 waiting and one running

  // Of 9 previews, 8 wait behind the one being sent and the 9th is answered at once.
  ASSERT_TRUE(eventually([&] { return !state().devices.previews().empty(); }, 2s));
  auto got = state().devices.previews();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].File, "p8.mp4");
  EXPECT_EQ(got[0].Error, "电脑上等着做预览的太多了，请稍后再试");
  EXPECT_EQ(got[0].Device, kDevice);
  ASSERT_TRUE(eventually([&] { return state().devices.previews().size() == 10; }));
  stopAgent();
  EXPECT_EQ(taskLines("hold").back()["state"], "paused");
  EXPECT_EQ(taskLines("hold").back()["msg"], "电脑端已停止");
}

// A heartbeat reply of `count` empty tasks.
std::string emptyTasks(std::size_t count) {
  std::string body = R"({"tasks":[)";
  for (std::size_t i = 0; i < count; ++i) body += i ? ",{}" : "{}";
  return body + "]}";
}

TEST_F(WatchTest, OversizedReplyFailsTheBeatUnreadAndTheAgentBeatsOn) {
  const std::size_t tasks = watcher::kMaxBeatReplyBytes / 3 + 1;  // just over the cap
  fault("/api/device/heartbeat", "fail", 200, 1, 0, emptyTasks(tasks));
  startAgent();
  ASSERT_TRUE(eventually([&] { return beatLines().size() >= 2; }));
  stopAgent();
  auto b = beatLines();
  EXPECT_EQ(b[0]["ok"], false);
  EXPECT_EQ(b[0]["msg"], "服务器的心跳回复太大，没有接收，会自动重试");
  EXPECT_EQ(b[1]["ok"], true);
  auto logs = lines_.named("log");
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs[0]["msg"], "心跳失败：服务器返回的内容超过 4194304 字节");
  EXPECT_TRUE(lines_.named("rtask").empty());
}

TEST_F(WatchTest, OneReplyHandsOverABoundedShareOfTasksAndPreviews) {
  std::vector<Json> many;
  for (int i = 0; i < 2100; ++i) many.push_back({{"id", "q" + std::to_string(i)}, {"file", "x.mp4"}});
  state().devices.queueTasks(kDevice, std::move(many));
  for (int i = 0; i < 40; ++i) state().devices.queuePreview(kDevice, "p" + std::to_string(i) + ".mp4");
  startAgent();
  auto logged = [&](const std::string& text) {
    for (const Event& e : lines_.named("log"))
      if (e["msg"] == text) return true;
    return false;
  };
  ASSERT_TRUE(
      eventually([&] { return logged("心跳回复里有 2100 个任务，一次最多接 2000 个，其余 100 个没有接"); }));
  EXPECT_TRUE(logged("心跳回复里有 40 个预览请求，一次最多接 16 个，其余 24 个没有接"));
  ASSERT_TRUE(eventually([&] { return state().devices.previews().size() == 16; }));
  int seen = beats();
  ASSERT_TRUE(eventually([&] { return beats() >= seen + 2; }));
  stopAgent();
  EXPECT_EQ(state().devices.previews().size(), 16u);

  // Nothing at all of the tasks past the share: no line, no report.
  auto index = [](const Json& e) { return std::stoi(e["id"].get<std::string>().substr(1)); };
  std::size_t queued = 0;
  for (const Event& e : lines_.named("rtask")) {
    EXPECT_LT(index(e), 2000) << e;
    if (e["state"] == "queued") ++queued;
  }
  EXPECT_GE(queued, 1000u);
  EXPECT_LE(queued, 2000u);
  for (const auto& r : lastBeat()["tasks"]) EXPECT_LT(index(r), 2000) << r;
}

TEST_F(WatchTest, PreviewsAreMadeAndSent) {
  ASSERT_TRUE(test::makeClip(folder_ / "clip.mp4", 2));
  test::writeFile(folder_ / "notes.txt", 10);
  for (const char* f : {"clip.mp4", "../clip.mp4", "notes.txt"}) state().devices.queuePreview(kDevice, f);
  fault("/api/device/preview", "delay", 200, 1, 1500);  // the clip's folder stays while it is sent
  startAgent();
  // While it exists the folder is "preview-" and a decimal number, the shape the uploader clears.
  std::string made;
  ASSERT_TRUE(eventually([&] {
    for (const auto& e : std::filesystem::directory_iterator(work_.path()))
      if (e.path().filename().string().starts_with("preview-")) made = e.path().filename();
    return !made.empty();
  }));
  const std::string number = made.substr(8);
  EXPECT_TRUE(!number.empty() && number.size() <= 10 &&
              number.find_first_not_of("0123456789") == std::string::npos &&
              std::stoull(number) <= 4294967295ull)
      << made;
  EXPECT_EQ(std::filesystem::status(work_ / made).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  ASSERT_TRUE(eventually([&] { return state().devices.previews().size() == 3; }));
  stopAgent();
  for (const auto& p : state().devices.previews()) {
    SCOPED_TRACE(p.File);
    if (p.File == "clip.mp4") {
      EXPECT_EQ(p.Error, "");
      EXPECT_GT(p.Bytes, 1000);
      EXPECT_NE(p.Head.find("ftyp"), std::string::npos);
    } else {
      EXPECT_EQ(p.Error, "文件不在监控文件夹里，或已经被删除");
      EXPECT_EQ(p.Bytes, 0);
    }
  }
  // The preview folder is gone.
  for (const auto& e : std::filesystem::directory_iterator(work_.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("preview-")) << e.path();
}

TEST_F(WatchTest, PreviewOfAPlaylistIsRefused) {
  // A playlist in the folder that names a video of the user's outside it.
  test::TempDir home;
  const std::string diary = home / "diary.mp4";
  ASSERT_TRUE(test::makeClip(diary, 1));
  std::ofstream(folder_ / "clip.mp4") << test::hostilePlaylists(diary, folder_.path())[0].second;
  state().devices.queuePreview(kDevice, "clip.mp4");
  startAgent();
  ASSERT_TRUE(eventually([&] { return state().devices.previews().size() == 1; }));
  stopAgent();
  const auto preview = state().devices.previews()[0];
  EXPECT_EQ(preview.Error, "电脑上生成预览失败（视频格式可能不支持）");
  EXPECT_EQ(preview.Bytes, 0);
  const auto logs = lines_.named("log");
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const Event& e) {
    return e.value("msg", "") == std::string("预览失败：") + test::kPlaylistRefusal;
  }));
}

}  // namespace
}  // namespace tavo::encoder
