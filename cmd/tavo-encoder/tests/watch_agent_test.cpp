// The built tavo-encoder's `watch` against the stand-in server: its last lines, exit codes and
// the way out while a task runs.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/watch_fixture.h"
#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/testing/clip.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::cmd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

class WatchAgentTest : public test::WatchFixture {};

TEST_F(WatchAgentTest, ServerEndsTheAgentWithItsOwnCode) {
  struct Case {
    const char* name;
    std::function<void(devserver::DevState&)> act;
    std::string_view event;
    std::string_view msg;
    int code;
  };
  const Case cases[] = {
      {"disabled", [](devserver::DevState& s) { s.devices.setDisabled(true); }, contract::event::kDisabled,
       contract::kDeviceDisabled, contract::exit_code::kDisabled},
      {"expired", [](devserver::DevState& s) { s.accounts.expire(true); }, contract::event::kExpired,
       contract::kLoginExpired, contract::exit_code::kExpired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(state());
    seen_.clear();
    auto child = startWatch();
    auto rest = test::lines(test::readAll(child.out));
    close(child.out);
    close(child.err);
    EXPECT_EQ(test::waitExit(child.pid), c.code);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(Json::parse(rest[0]), (Json{{"event", "watching"}, {"folder", folder()}}));
    EXPECT_EQ(Json::parse(rest[1]), (Json{{"event", c.event}, {"msg", c.msg}}));
    state().devices.setDisabled(false);
    state().accounts.expire(false);
  }
}

TEST_F(WatchAgentTest, SigtermDuringATaskPausesItAndEndsItsChildren) {
  // A clip the server keeps, and an ffmpeg that notes its pid and then waits for good.
  const std::string clip = fs::path(folder()).parent_path() / "orig.mp4";
  process::Command make{
      test::kFFmpegPath,
      {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x90:rate=10:duration=1", clip}};
  auto made = process::run(Context::background(), make);
  ASSERT_TRUE(made.ok() && made->status.success());
  const std::string pidFile = work() + "/../ffmpeg.pid";
  const std::string fake = work() + "/../ffmpeg";
  std::ofstream(fake) << "#!/bin/sh\necho $$ > '" << pidFile << "'\nexec sleep 300\n";
  fs::permissions(fake, fs::perms::owner_all);
  state().devices.addSource("orig00000001", {clip});
  state().devices.queueTask(kDevice,
                            {{"id", "t1"}, {"kind", "source"}, {"src_vid", "orig00000001"}, {"ext", ".mp4"}});

  auto child = startWatch(fake);
  ASSERT_TRUE(readUntil(child, [](const Json& e) { return e.value("stage", "") == "prepare"; }));
  // The shell makes the file before it writes the number: wait for the number itself.
  pid_t ffmpeg = 0;
  for (int i = 0; i < 3000 && ffmpeg <= 0; ++i) {
    std::this_thread::sleep_for(10ms);
    std::ifstream(pidFile) >> ffmpeg;
  }
  ASSERT_GT(ffmpeg, 0);
  EXPECT_TRUE(fs::exists(work() + "/src-orig00000001.mp4"));

  kill(child.pid, SIGTERM);
  auto rest = test::lines(test::readAll(child.out));
  close(child.out);
  close(child.err);
  EXPECT_EQ(test::waitExit(child.pid), 0);
  ASSERT_FALSE(rest.empty());
  Json last = Json::parse(rest.back());
  EXPECT_EQ(last["event"], "rtask");
  EXPECT_EQ(last["id"], "t1");
  EXPECT_EQ(last["state"], "paused");
  EXPECT_EQ(last["msg"], "电脑端已停止，已转好的部分保留");
  // The outside program is gone with its group, and the source file with the task.
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = ::kill(ffmpeg, 0) != 0 && errno == ESRCH;
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone);
  EXPECT_FALSE(fs::exists(work() + "/src-orig00000001.mp4"));
}

TEST_F(WatchAgentTest, SigtermRightAfterTasksSendsTheReportsStillOwed) {
  // One task runs to its end, the next hangs in its encode when the agent is stopped.
  ASSERT_TRUE(test::makeClip(folder() + "/quick.mp4", 1));
  ASSERT_TRUE(test::makeClip(folder() + "/slow.mp4", 2));  // not the same file: no duplicate
  const std::string ffmpeg = root() + "/ffmpeg";
  std::ofstream(ffmpeg) << "#!/bin/sh\ncase \"$*\" in *slow.mp4*) exec sleep 300;; esac\n"
                           "exec /usr/bin/ffmpeg \"$@\"\n";
  fs::permissions(ffmpeg, fs::perms::owner_all);
  state().devices.queueTasks(
      kDevice, {{{"id", "quick"}, {"file", "quick.mp4"}}, {{"id", "slow"}, {"file", "slow.mp4"}}});

  auto child = startWatch(ffmpeg);
  ASSERT_TRUE(readUntil(child, [](const Json& e) {
    return e.value("id", "") == "slow" &&
           (e.value("stage", "") == "transcode" || e.value("state", "") == "failed");
  }));
  EXPECT_EQ(stop(child), 0);
  const std::vector<Json> quick = taskLines("quick");
  ASSERT_FALSE(quick.empty());
  ASSERT_EQ(quick.back()["state"], "done") << quick.back();
  ASSERT_EQ(taskLines("slow").back()["state"], "paused");

  // The stand-in heard of both ends, though the agent beats only every few seconds while busy.
  const auto beat = state().devices.lastBeat(kDevice);
  ASSERT_TRUE(beat["tasks"].is_array()) << beat;
  std::map<std::string, nlohmann::ordered_json> reports;
  for (const auto& r : beat["tasks"]) reports[r["id"]] = r;
  EXPECT_EQ(reports["quick"]["state"], "done");
  EXPECT_EQ(reports["quick"]["progress"], 1);
  EXPECT_EQ(reports["quick"]["vid"], quick.back()["vid"].get<std::string>());
  EXPECT_EQ(reports["slow"]["state"], "paused");
  EXPECT_EQ(reports["slow"]["msg"], "电脑端已停止，已转好的部分保留");
  EXPECT_EQ(beat["keep_files"], true);  // the server keeps the list it has

  // A restarted agent knows no reports, and stopping it when it owes none sends no last beat.
  seen_.clear();
  auto again = startWatch(ffmpeg);
  ASSERT_TRUE(readUntil(again, [](const Json& e) { return e["event"] == "beat"; }));
  EXPECT_EQ(seen_.back()["ok"], true);
  const int beats = state().devices.beats(kDevice);
  const auto first = state().devices.lastBeat(kDevice);
  EXPECT_TRUE(first["tasks"].is_array() && first["tasks"].empty()) << first;
  EXPECT_EQ(stop(again), 0);
  EXPECT_EQ(state().devices.beats(kDevice), beats);
}

// A heartbeat reply of `count` empty tasks, three bytes each.
std::string emptyTasks(std::size_t count) {
  std::string body = R"({"tasks":[)";
  body.reserve(3 * count + 16);
  for (std::size_t i = 0; i < count; ++i) body += i ? ",{}" : "{}";
  return body + "]}";
}

// The peak of the child's resident memory in KiB, from /proc.
long peakKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}

TEST_F(WatchAgentTest, HostileHeartbeatRepliesCostBoundedMemory) {
  // 60 MB of 20 million empty tasks (under the general 64 MiB cap), then a reply just inside the
  // heartbeat's own cap, to an agent with 1 GiB of address space.
  state().faults.add({"/api/device/heartbeat", "", 1, "fail", 200, emptyTasks(20'000'000)});
  state().faults.add({"/api/device/heartbeat", "", 1, "fail", 200, emptyTasks(((4u << 20) - 16) / 3)});
  auto child = startWatch(test::kFFmpegPath, {"/bin/sh", "-c", "ulimit -v 1048576 && exec \"$@\"", "sh"});
  std::vector<Json> beats;
  bool refusedLogged = false;
  bool beatOn = readUntil(child, [&](const Json& e) {
    if (e["event"] == "beat") beats.push_back(e);
    if (e["event"] == "log" && e["msg"].get<std::string>().starts_with("心跳回复里有 1398096 个任务"))
      refusedLogged = true;
    return beats.size() == 2;
  });
  if (beatOn) {
    std::cerr << "peak resident memory of the agent: " << peakKiB(child.pid) << " KiB\n";
    kill(child.pid, SIGTERM);
  }
  for (const auto& line : test::lines(test::readAll(child.out))) seen_.push_back(Json::parse(line));
  close(child.out);
  close(child.err);
  EXPECT_EQ(test::waitExit(child.pid), 0);  // never aborted
  ASSERT_TRUE(beatOn);

  EXPECT_EQ(beats[0]["ok"], false);
  EXPECT_EQ(beats[0]["msg"], "服务器的心跳回复太大，没有接收，会自动重试");
  EXPECT_EQ(beats[1]["ok"], true);
  EXPECT_TRUE(refusedLogged);
  std::size_t rtasks = 0;
  for (const Json& e : seen_) rtasks += e["event"] == "rtask";
  EXPECT_GT(rtasks, 0u);
  EXPECT_LE(rtasks, 4000u);  // queued and failed, for 2000 tasks at most
}

}  // namespace
}  // namespace tavo::cmd
