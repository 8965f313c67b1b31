#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "internal/platform/process/child_environment.h"
#include "internal/platform/process/process_registry.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/tests/child_script.h"

namespace tavo::process {
namespace {

using test::mustRun;
using test::sh;

bool hasLine(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

bool hasPrefix(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.starts_with(prefix)) return true;
  return false;
}

// The encoder hands over the contract's names at start; a child sees none of those it was given.
TEST(ChildSetupTest, SecretsNeverReachTheChild) {
  withholdFromChildren({"TAVO_SESSION", "TAVO_API_KEY"});
  ::setenv("TAVO_SESSION", "s3cret-session", 1);
  ::setenv("TAVO_API_KEY", "s3cret-key", 1);
  ::setenv("TAVO_KEEP_ME", "kept", 1);
  ::setenv("TAVO_REPLACED", "old", 1);
  Command cmd;
  cmd.program = "env";
  cmd.env = {"TAVO_EXTRA=1", "TAVO_REPLACED=new"};
  const Outcome out = mustRun(cmd);
  ::unsetenv("TAVO_SESSION");
  ::unsetenv("TAVO_API_KEY");
  ::unsetenv("TAVO_KEEP_ME");
  ::unsetenv("TAVO_REPLACED");

  EXPECT_EQ(out.output.find("s3cret"), std::string::npos) << out.output;
  EXPECT_FALSE(hasPrefix(out.output, "TAVO_SESSION="));
  EXPECT_FALSE(hasPrefix(out.output, "TAVO_API_KEY="));
  EXPECT_TRUE(hasLine(out.output, "TAVO_KEEP_ME=kept"));
  EXPECT_TRUE(hasLine(out.output, "TAVO_EXTRA=1"));
  EXPECT_TRUE(hasLine(out.output, "TAVO_REPLACED=new"));
  EXPECT_FALSE(hasLine(out.output, "TAVO_REPLACED=old"));
  EXPECT_TRUE(hasPrefix(out.output, "PATH="));
}

TEST(ChildSetupTest, ProxyVariablesStayOutOfAChildThatMustUseItsOwnProxy) {
  // no_proxy would let ffmpeg or yt-dlp connect around the proxy named in their arguments.
  const char* proxies[] = {"no_proxy",  "NO_PROXY",  "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                           "all_proxy", "ALL_PROXY", "ftp_proxy",  "FTP_PROXY",  "Socks_Proxy"};
  for (const char* name : proxies) ::setenv(name, "127.0.0.1", 1);
  withholdFromChildren({"TAVO_SESSION"});
  ::setenv("TAVO_SESSION", "s3cret-session", 1);
  ::setenv("PROXYLESS", "kept", 1);
  Command cmd;
  cmd.program = "env";
  cmd.env = {"TAVO_EXTRA=1"};
  const Outcome plain = mustRun(cmd);
  cmd.withoutProxyVariables = true;
  const Outcome own = mustRun(cmd);
  for (const char* name : proxies) ::unsetenv(name);
  ::unsetenv("TAVO_SESSION");
  ::unsetenv("PROXYLESS");

  for (const char* name : proxies) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(hasLine(plain.output, std::string(name) + "=127.0.0.1"));  // others keep the user's
    EXPECT_FALSE(hasPrefix(own.output, std::string(name) + "="));
  }
  EXPECT_EQ(own.output.find("s3cret"), std::string::npos);
  EXPECT_TRUE(hasLine(own.output, "PROXYLESS=kept"));
  EXPECT_TRUE(hasLine(own.output, "TAVO_EXTRA=1"));
  EXPECT_TRUE(hasPrefix(own.output, "PATH="));
}

TEST(ChildSetupTest, ChildLeadsItsOwnProcessGroup) {
  // Field 5 of /proc/PID/stat is the process group; the shell's own name has no blank.
  const Outcome out = mustRun(sh("echo $$ $(cut -d' ' -f5 /proc/$$/stat)"));
  std::istringstream in(out.output);
  long pid = 0, group = 0;
  in >> pid >> group;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(group, pid);
  EXPECT_NE(group, static_cast<long>(::getpgrp()));
}

// Parses a hex mask line such as "SigBlk:\t0000000000010002" of /proc/self/status.
unsigned long long maskOf(const std::string& status, const std::string& key) {
  std::istringstream in(status);
  for (std::string l; std::getline(in, l);)
    if (l.starts_with(key + ":")) return std::stoull(l.substr(key.size() + 1), nullptr, 16);
  ADD_FAILURE() << key << " missing in " << status;
  return ~0ull;
}

unsigned long long bit(int sig) {
  return 1ull << (sig - 1);
}

TEST(ChildSetupTest, ChildStartsWithEmptyMaskAndDefaultSignals) {
  // As in the encoder's main: termination signals blocked, SIGPIPE ignored.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGINT);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGHUP);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &old), 0);
  const auto oldPipe = ::signal(SIGPIPE, SIG_IGN);
  const auto oldInt = ::signal(SIGINT, SIG_IGN);

  Command grep;
  grep.program = "grep";
  grep.args = {"-E", "^Sig(Blk|Ign):", "/proc/self/status"};
  const Outcome status = mustRun(grep);
  // Signals sent to the child still end it.
  const Outcome term = mustRun(sh("kill -TERM $$; sleep 5"));
  const Outcome pipe = mustRun(sh("kill -PIPE $$; sleep 5"));

  ::signal(SIGINT, oldInt);
  ::signal(SIGPIPE, oldPipe);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  EXPECT_EQ(maskOf(status.output, "SigBlk"), 0u) << status.output;
  const unsigned long long ignored = maskOf(status.output, "SigIgn");
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) EXPECT_EQ(ignored & bit(sig), 0u) << sig;
  EXPECT_EQ(term.status.text(), "signal: terminated");
  EXPECT_EQ(pipe.status.text(), "signal: broken pipe");
}

// Descriptors this test process passes on to any child (left to it by whoever started it).
std::set<int> passedOnByUs() {
  std::set<int> fds;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(e.path().filename().string());
    const int flags = ::fcntl(fd, F_GETFD);
    if (fd > 2 && flags >= 0 && !(flags & FD_CLOEXEC)) fds.insert(fd);
  }
  return fds;
}

TEST(ChildSetupTest, NoDescriptorOfOursLeaksIntoTheChild) {
  // Another runner's pipes exist meanwhile; they must not show up either.
  auto ctx = Context::withCancel(Context::background());
  std::thread other([&] { mustRun(sh("sleep 300"), ctx); });
  while (ProcessRegistry::global().size() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const std::set<int> inherited = passedOnByUs();
  Command ls;
  ls.program = "ls";
  ls.args = {"-l", "/proc/self/fd"};
  const Outcome out = mustRun(ls);
  ctx->cancel();
  other.join();

  std::istringstream in(out.output);
  int seen = 0;
  for (std::string l; std::getline(in, l);) {
    const auto arrow = l.find(" -> ");
    if (arrow == std::string::npos) continue;
    const auto space = l.rfind(' ', arrow - 1);
    const int fd = std::stoi(l.substr(space + 1, arrow - space - 1));
    const std::string target = l.substr(arrow + 4);
    ++seen;
    if (fd == 0) {
      EXPECT_EQ(target, "/dev/null");
    } else if (fd <= 2) {
      EXPECT_TRUE(target.starts_with("pipe:[")) << l;
    } else {
      // Only what we were given ourselves, and ls's own listing of the folder.
      EXPECT_TRUE(inherited.contains(fd) || target.starts_with("/proc/")) << l;
    }
  }
  EXPECT_GE(seen, 3) << out.output;
}

TEST(ChildSetupTest, MemoryLimitHoldsForTheProgramAndWhatItStarts) {
  // The limit is the child's own, passed on to its children; our own stays as it was.
  rlimit before{};
  ::getrlimit(RLIMIT_DATA, &before);
  struct Case {
    const char* script;
    bool fits;
  } cases[] = {
      {"head -c 16777216 /dev/zero | tail -c 1 >/dev/null", true},
      // tail keeps a whole line in memory: 512 MiB without a line break.
      {"head -c 536870912 /dev/zero | tail -n 1 >/dev/null", false},
      {"sh -c 'head -c 536870912 /dev/zero | tail -n 1 >/dev/null'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Command cmd = sh(std::string("set -e; ") + c.script);
    cmd.memoryLimit = 64 << 20;
    const Outcome out = mustRun(cmd);
    EXPECT_EQ(out.status.success(), c.fits) << out.errorTail;
  }
  rlimit after{};
  ::getrlimit(RLIMIT_DATA, &after);
  EXPECT_EQ(after.rlim_cur, before.rlim_cur);
}

}  // namespace
}  // namespace tavo::process
