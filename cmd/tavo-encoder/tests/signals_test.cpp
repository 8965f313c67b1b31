#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "cmd/tavo-encoder/tests/spawn.h"

namespace tavo::cmd {
namespace {

using namespace std::chrono_literals;
const std::string kSignalStandin = TAVO_STANDIN_BIN;

// Starts a waiting job and returns once its first line is out (so its signal watch is up).
test::Child startWaitingJob(const std::string& input = "wait") {
  // TMPDIR points at gtest's temporary folder, so the child's temporary files land there.
  auto c = test::start({kSignalStandin, "run", input}, {{"TMPDIR", ::testing::TempDir()}});
  EXPECT_EQ(test::readLine(c.out), "{\"event\":\"stage\",\"stage\":\"config\"}");
  return c;
}

struct Ending {
  int code;
  std::string rest;
};

// Standard output is read to end of file before waiting, so a child blocked on a full pipe can
// still finish; standard error is closed unread.
Ending finish(const test::Child& c) {
  std::string rest = test::readAll(c.out);
  close(c.out);
  close(c.err);
  return {test::waitExit(c.pid), rest};
}

TEST(SignalsTest, SignalsEndTheJobAsCancelledOrPaused) {
  struct Case {
    std::vector<int> signals;
    std::string last;
  } cases[] = {
      {{SIGTERM}, "{\"event\":\"paused\"}\n"},
      {{SIGHUP}, "{\"event\":\"paused\"}\n"},
      {{SIGINT}, "{\"event\":\"cancelled\"}\n"},
      {{SIGINT, SIGTERM}, "{\"event\":\"cancelled\"}\n"},
  };
  for (const auto& c : cases) {
    auto child = startWaitingJob();
    // Signals are sent back to back; in the SIGINT-then-SIGTERM case the later SIGTERM must not
    // turn the cancel into a pause.
    for (int sig : c.signals) kill(child.pid, sig);
    auto end = finish(child);
    // Pausing and cancelling both exit with 130; only the last event line tells them apart.
    EXPECT_EQ(end.code, 130);
    EXPECT_EQ(end.rest, c.last);
  }
}

TEST(SignalsTest, LostParentPausesTheJob) {
  std::string outFile = ::testing::TempDir() + "/lost-parent.out";
  std::remove(outFile.c_str());
  // The shell starts the job in the background and exits at once: the job loses its parent.
  std::string script = "\"" + kSignalStandin + "\" run wait > \"" + outFile + "\" 2>/dev/null & sleep 0.5";
  auto shell = test::start({"/bin/sh", "-c", script}, {{"TMPDIR", ::testing::TempDir()}});
  EXPECT_EQ(test::waitExit(shell.pid), 0);
  close(shell.out);
  close(shell.err);

  std::string content;
  // Polls up to 200 times at 50 ms (about 10 s) for the paused line, rereading the whole file each
  // time.
  for (int i = 0; i < 200 && content.find("paused") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    std::ifstream in(outFile);
    content.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(content, "{\"event\":\"stage\",\"stage\":\"config\"}\n{\"event\":\"paused\"}\n");
}

TEST(SignalsTest, ClosedOutputPausesTheJob) {
  auto child = startWaitingJob("spam");
  // With both read ends closed, the next write of the "spam" job fails, and the job is expected to
  // end with 130.
  close(child.out);
  close(child.err);
  EXPECT_EQ(test::waitExit(child.pid), 130);
}

TEST(SignalsTest, WatchEndsQuietlyOnTheFirstSignal) {
  auto c = test::start({kSignalStandin, "watch", "-server", "http://s", "-folder", "/f"},
                       {{"TMPDIR", ::testing::TempDir()}});
  EXPECT_EQ(test::readLine(c.out), "{\"event\":\"watching\",\"folder\":\"/f\"}");
  EXPECT_EQ(test::readLine(c.out), "{\"event\":\"beat\",\"msg\":\"\",\"ok\":true}");
  kill(c.pid, SIGINT);
  kill(c.pid, SIGTERM);
  auto end = finish(c);
  // Even after two signals the watch exits with 0 and writes nothing more.
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(end.rest, "");
}

}  // namespace
}  // namespace tavo::cmd
