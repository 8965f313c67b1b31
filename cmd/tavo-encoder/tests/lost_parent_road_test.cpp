// The built tavo-encoder losing its parent to a SIGKILL while the stand-in holds one of the job's
// last calls, then started again as the app does from its pending jobs (also at once, while the
// stopped run still lets go of the job): the job ends done with the video it registered the first
// time, never as a duplicate of itself nor as busy. The parent starts the job from a thread that
// has ended long before, as a program may; that end alone stops nothing.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/road_fixture.h"
#include "cmd/tavo-encoder/tests/spawn.h"
#include "internal/encoder/testing/exchanges.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::cmd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

const std::string kEncoder = TAVO_ENCODER_BIN;
constexpr const char* kSession = "parent-session-8e3a";

// Starts the command after its own arguments from a worker thread that ends at once, prints the
// child's pid and then waits to be killed. The child writes its standard output to the file named
// first.
constexpr const char* kParentScript = R"(import subprocess, sys, threading, time
children = []
def start():
    with open(sys.argv[1], "wb") as out:
        children.append(subprocess.Popen(sys.argv[2:], stdout=out, stderr=subprocess.DEVNULL))
worker = threading.Thread(target=start)
worker.start()
worker.join()
print(children[0].pid, flush=True)
time.sleep(3600)
)";

class LostParentRoadTest : public test::RoadFixture {
 protected:
  void SetUp() override {
    // The orphaned job becomes this process's child, so its end and exit code can be awaited.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    startRoad("lost-parent-road", kSession,
              settings(2, R"([{"name": "180p", "height": 180, "bitrate": "250k"}])"), "clip.mp4", "320x180",
              2,
              {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    if (HasFatalFailure()) return;
    std::ofstream(root() + "/parent.py") << kParentScript;
    poster_ = root() + "/poster.png";
    process::Command make{
        test::kFFmpegPath,
        {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x64", "-frames:v", "1", poster_}};
    auto made = process::run(Context::background(), make);
    ASSERT_TRUE(made.ok() && made->status.success());
  }

  std::vector<std::string> job(bool withPoster) const {
    std::vector<std::string> argv = {kEncoder, "run",     "-server",         apiURL(),   "-work",
                                     work(),   "-ffmpeg", test::kFFmpegPath, "-ffprobe", test::kFFprobePath};
    if (withPoster) argv.insert(argv.end(), {"-poster", poster_});
    argv.push_back(clip());
    return argv;
  }

  // Starts the job under the parent, waits until the stand-in holds its request to `path` for
  // `holdMs` and kills the parent; returns the job's pid, which is then this process's child.
  // With `releaseHoldMs`, the stopped run's release of its duplicate claim is held that long too.
  pid_t killParentDuring(const std::string& path, int64_t holdMs, bool withPoster,
                         int64_t releaseHoldMs = 0) {
    devserver::Fault hold;
    hold.Path = path;
    hold.Action = "delay";
    hold.DelayMs = holdMs;
    state().faults.add(hold);
    std::vector<std::string> argv = {"/usr/bin/python3", root() + "/parent.py", firstOut()};
    for (const auto& a : job(withPoster)) argv.push_back(a);
    auto parent = test::start(argv, {{"TAVO_SESSION", kSession}});
    const pid_t child = static_cast<pid_t>(std::stol("0" + test::readLine(parent.out)));
    EXPECT_GT(child, 0);
    // The fault is used up when the call arrives: from then on the stand-in holds it.
    for (int i = 0; i < 120000 && !state().faults.list().empty(); ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(state().faults.list().empty()) << "the job never reached " << path;
    if (releaseHoldMs > 0) {
      devserver::Fault release;
      release.Path = "/api/local/precheck";
      release.Action = "delay";
      release.DelayMs = releaseHoldMs;
      state().faults.add(release);
    }
    kill(parent.pid, SIGKILL);
    EXPECT_EQ(test::waitExit(parent.pid), -SIGKILL);
    close(parent.out);
    close(parent.err);
    return child;
  }

  // Waits for the first run's end: paused, with exit code 130.
  void expectPaused(pid_t child) {
    ASSERT_GT(child, 0);
    EXPECT_EQ(test::waitExit(child), 130);
    EXPECT_TRUE(test::exchangesEnded(state()));
    auto text = readFile(firstOut());
    const auto lines = events(text.ok() ? *text : "");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (Json{{"event", "paused"}}));
  }

  std::string firstOut() const { return root() + "/first.out"; }

  // The job started again with the same command line ends done with the one video there is.
  void expectDoneAgain(bool withPoster) {
    ASSERT_EQ(state().store.all().size(), 1u);
    const std::string vid = state().store.all().front().VID;
    auto again = test::run(job(withPoster), {{"TAVO_SESSION", kSession}});
    const auto lines = events(again.out);
    ASSERT_FALSE(lines.empty()) << again.err;
    EXPECT_EQ(lines.back(), (Json{{"event", "done"}, {"title", "clip"}, {"vid", vid}})) << again.out;
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(state().store.all().size(), 1u);
    EXPECT_EQ(state().log.count("POST", "/api/local/init"), 1);
    EXPECT_EQ(state().store.get(vid)->Status, "complete");
    EXPECT_TRUE(fs::is_empty(work()));
  }

  std::string poster_;
};

TEST_F(LostParentRoadTest, KilledParentDuringTheCompleteCallLeavesAJobThatEndsDoneWithItsVideo) {
  // Answered soon after it arrives: the job must stop before the answer, not a second later.
  state().config.Verify = false;
  expectPaused(killParentDuring("/api/local/*/complete", 100, false));
  expectDoneAgain(false);
}

TEST_F(LostParentRoadTest, KilledParentDuringThePosterLeavesAJobThatEndsDoneWithItsVideoAndPoster) {
  expectPaused(killParentDuring("/api/videos/*/poster", 5000, true));
  expectDoneAgain(true);
  EXPECT_GT(state().store.all().front().PosterBytes, 0);
}

// The app started again at once finds the stopped run still letting go of the job's folder: its
// release of the claim waits on a slow server.
TEST_F(LostParentRoadTest, StartRightAfterTheKillWaitsForTheStoppedRunAndEndsDone) {
  const pid_t child = killParentDuring("/api/local/*/complete", 5000, false, 2000);
  ASSERT_EQ(state().store.all().size(), 1u);
  const std::string vid = state().store.all().front().VID;
  auto again = test::start(job(false), {{"TAVO_SESSION", kSession}});
  const std::string out = test::readAll(again.out);
  const std::string err = test::readAll(again.err);
  close(again.out);
  close(again.err);
  EXPECT_EQ(test::waitExit(again.pid), 0) << out << err;
  const auto lines = events(out);
  ASSERT_FALSE(lines.empty()) << err;
  EXPECT_EQ(lines.back(), (Json{{"event", "done"}, {"title", "clip"}, {"vid", vid}})) << out;
  expectPaused(child);
  EXPECT_EQ(state().store.all().size(), 1u);
  EXPECT_EQ(state().log.count("POST", "/api/local/init"), 1);
}

}  // namespace
}  // namespace tavo::cmd
