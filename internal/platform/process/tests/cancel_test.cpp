#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

#include "internal/platform/process/process_registry.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/tests/child_script.h"

namespace tavo::process {
namespace {

using test::mustRun;
using test::processEnds;
using test::sh;

using namespace std::chrono_literals;

// No child of ours is left, not even an unreaped one.
bool noChildrenLeft() {
  int status = 0;
  return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(CancelTest, CancelKillsTheWholeGroup) {
  auto ctx = Context::withCancel(Context::background());
  pid_t grandchild = 0;
  // The grandchild ignores the signals a shell would forward and holds our pipe.
  Command cmd = sh("trap '' INT TERM HUP; sleep 60 & echo $!; wait");
  cmd.onLine = [&](std::string_view line) {
    grandchild = std::stoi(std::string(line));
    ctx->cancel();
  };
  const Outcome out = mustRun(cmd, ctx);
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.status.text(), "signal: killed");
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(processEnds(grandchild));
  EXPECT_EQ(ProcessRegistry::global().size(), 0u);
  EXPECT_TRUE(noChildrenLeft());
}

TEST(CancelTest, DeadlineEndsALongChild) {
  auto ctx = Context::withTimeout(Context::background(), 200ms);
  const Outcome out = mustRun(sh("sleep 60"), ctx);
  EXPECT_TRUE(out.cancelled);
  EXPECT_TRUE(out.status.signaled());
  EXPECT_TRUE(ctx->err().is<DeadlineExceeded>());
}

TEST(CancelTest, CancelFromAnotherThread) {
  auto ctx = Context::withCancel(Context::background());
  std::thread canceller([&] {
    while (ProcessRegistry::global().size() == 0) std::this_thread::sleep_for(5ms);
    ctx->cancel();
  });
  const Outcome out = mustRun(sh("echo started; sleep 60"), ctx);
  canceller.join();
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.status.signal(), SIGKILL);
}

TEST(CancelTest, EndedContextStartsNothing) {
  auto ctx = Context::withCancel(Context::background());
  ctx->cancel();
  auto r = run(ctx, sh("echo never"));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is<Cancelled>());
  EXPECT_TRUE(noChildrenLeft());
}

// Runs `script`, which prints the pid of a process it leaves behind as its only line.
std::pair<Outcome, pid_t> runLeaving(const std::string& script) {
  pid_t left = 0;
  Command cmd = sh(script);
  cmd.onLine = [&](std::string_view line) { left = std::stoi(std::string(line)); };
  Outcome out = mustRun(cmd);
  return {std::move(out), left};
}

TEST(CancelTest, NothingOfTheGroupOutlivesItsLeader) {
  // The shell exits at once; its background child still holds the output pipe.
  const auto [out, grandchild] = runLeaving("sleep 60 & echo $!");
  EXPECT_TRUE(out.status.success());
  EXPECT_FALSE(out.cancelled);
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(processEnds(grandchild));
}

TEST(CancelTest, ProcessThatLeftTheGroupCannotHoldUsForever) {
  // setsid takes the sleeper out of the group, out of reach of the group kill.
  const auto [out, escaped] = runLeaving("setsid sleep 60 & echo $!");
  EXPECT_TRUE(out.status.success());
  ASSERT_GT(escaped, 0);
  ::kill(escaped, SIGKILL);
}

TEST(CancelTest, RegistryKillsEveryLiveGroup) {
  ProcessRegistry& registry = ProcessRegistry::global();
  Outcome a, b;
  std::thread ta([&] { a = mustRun(sh("sleep 60")); });
  std::thread tb([&] { b = mustRun(sh("sleep 60 & wait")); });
  while (registry.size() < 2) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(registry.waitIdle(10ms));
  registry.killAll();
  EXPECT_TRUE(registry.waitIdle(20s));
  ta.join();
  tb.join();
  EXPECT_EQ(a.status.text(), "signal: killed");
  EXPECT_EQ(b.status.text(), "signal: killed");
  EXPECT_FALSE(a.cancelled);
  EXPECT_TRUE(noChildrenLeft());
}

TEST(CancelTest, ThrowingLineCallbackStillKillsAndReaps) {
  pid_t grandchild = 0;
  Command cmd = sh("sleep 60 & echo $!; sleep 60");
  cmd.onLine = [&](std::string_view line) {
    grandchild = std::stoi(std::string(line));
    throw std::runtime_error("stop");
  };
  EXPECT_THROW(run(Context::background(), cmd), std::runtime_error);
  EXPECT_EQ(ProcessRegistry::global().size(), 0u);
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(processEnds(grandchild));
  EXPECT_TRUE(noChildrenLeft());
}

TEST(CancelTest, ChildDiesWithAParentKilledOutright) {
  // The helper runs a child of its own; a SIGKILL gives the helper no chance to clean up.
  pid_t helper = 0, orphan = 0;
  Command cmd;
  cmd.program = TAVO_SPAWN_HELPER;
  cmd.args = {"echo $$; exec sleep 60"};
  cmd.onLine = [&](std::string_view line) {
    (helper ? orphan : helper) = std::stoi(std::string(line));
    if (orphan) ::kill(helper, SIGKILL);
  };
  const Outcome out = mustRun(cmd);
  EXPECT_EQ(out.status.text(), "signal: killed");
  ASSERT_GT(orphan, 0);
  EXPECT_TRUE(processEnds(orphan));
}

}  // namespace
}  // namespace tavo::process
