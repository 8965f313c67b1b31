// A child in a network of its own: it and what it starts reach only the listener handed to us,
// and write nothing in the home folder but their working folder, as an ordinary user too; where
// that network cannot be made the program does not run.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "internal/platform/base/unique_fd.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/start_error.h"
#include "internal/platform/process/tests/child_script.h"

namespace tavo::process {
namespace {

namespace fs = std::filesystem;

constexpr int kWayOut = 3128;

// Tries each port of 127.0.0.1 from the child and from a grandchild it starts, and prints what
// the way out said, its effective capabilities and the network devices it sees.
constexpr const char* kProbe = R"py(
import socket, subprocess, sys
def reach(port):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        return "open:" + s.recv(16).decode()
    except OSError as e:
        return "closed"
print("own", reach(int(sys.argv[1])), reach(int(sys.argv[2])))
child = "import socket\ntry:\n socket.create_connection(('127.0.0.1', %s), timeout=5); print('grandchild open')\nexcept OSError: print('grandchild closed')" % sys.argv[1]
subprocess.run([sys.executable, "-c", child])
print("caps", [l.split()[1] for l in open("/proc/self/status") if l.startswith("CapEff")][0])
print("devices", " ".join(sorted(l.split(":")[0].strip() for l in open("/proc/self/net/dev").readlines()[2:])))
)py";

bool userNamespacesWork() {
  return std::system("unshare -rn true 2>/dev/null") == 0;
}

// A listener on our own 127.0.0.1 that counts the connections it gets.
struct OurListener {
  OurListener() {
    fd = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd.get(), 8);
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread = std::thread([this] {
      for (int c; (c = ::accept4(fd.get(), nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        ++connections;
        ::close(c);
      }
    });
  }
  ~OurListener() {
    ::shutdown(fd.get(), SHUT_RDWR);
    thread.join();
  }
  UniqueFd fd;
  int port = 0;
  std::atomic<int> connections{0};
  std::thread thread;
};

TEST(IsolatedNetworkTest, OnlyTheWayOutIsReachable) {
  if (!userNamespacesWork()) GTEST_SKIP() << "no user namespaces here (IsolationFailsClosed covers that)";
  OurListener ours;
  UniqueFd wayOut;
  std::thread answering;
  Command cmd;
  cmd.program = "/usr/bin/python3";
  cmd.args = {"-c", kProbe, std::to_string(ours.port), std::to_string(kWayOut)};
  cmd.isolatedPort = kWayOut;
  cmd.onIsolatedListener = [&](UniqueFd listener) {
    wayOut = std::move(listener);
    answering = std::thread([fd = wayOut.get()] {
      for (int c; (c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        (void)!::write(c, "way-out", 7);
        ::close(c);
      }
    });
  };
  const Outcome out = test::mustRun(cmd);
  if (answering.joinable()) {
    ::shutdown(wayOut.get(), SHUT_RDWR);
    answering.join();
  }
  EXPECT_TRUE(out.status.success()) << out.errorTail;
  EXPECT_NE(out.output.find("own closed open:way-out\n"), std::string::npos) << out.output;
  EXPECT_NE(out.output.find("grandchild closed\n"), std::string::npos) << out.output;
  EXPECT_NE(out.output.find("devices lo\n"), std::string::npos) << out.output;
  // No power over that network, not even for root.
  EXPECT_NE(out.output.find("caps 0000000000000000\n"), std::string::npos) << out.output;
  EXPECT_EQ(ours.connections, 0);
}

// The same as an ordinary user (the machine's root runs the case above as root).
TEST(IsolatedNetworkTest, HoldsForAnOrdinaryUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "the case above already runs as an ordinary user";
  if (!userNamespacesWork()) GTEST_SKIP() << "no user namespaces here";
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups " + self +
                          " --gtest_filter=IsolatedNetworkTest.OnlyTheWayOutIsReachable:"
                          "IsolatedNetworkTest.HomeIsReadOnlyButTheWorkingFolder";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(IsolatedNetworkTest, HomeIsReadOnlyButTheWorkingFolder) {
  if (!userNamespacesWork()) GTEST_SKIP() << "no user namespaces here";
  // A home of the test's own, with the child's working folder inside it as a job folder is.
  const fs::path home = fs::temp_directory_path() / ("isolated-home-" + std::to_string(::getpid()));
  fs::create_directories(home / "job");
  const char* oldHome = std::getenv("HOME");
  const std::string kept = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  Command cmd = test::sh(
      "if echo hostile >> \"$HOME/.profile\" 2>/dev/null; then echo home-written; else echo home-refused; "
      "fi; "
      "if echo ok > out; then echo job-written; fi");
  cmd.dir = (home / "job").string();
  cmd.isolatedPort = kWayOut;
  UniqueFd wayOut;
  cmd.onIsolatedListener = [&](UniqueFd listener) { wayOut = std::move(listener); };
  const Outcome out = test::mustRun(cmd);
  if (oldHome)
    ::setenv("HOME", kept.c_str(), 1);
  else
    ::unsetenv("HOME");
  EXPECT_TRUE(out.status.success()) << out.errorTail;
  EXPECT_EQ(out.output, "home-refused\njob-written\n");
  EXPECT_FALSE(fs::exists(home / ".profile"));
  EXPECT_TRUE(fs::exists(home / "job/out"));
  fs::remove_all(home);
}

TEST(IsolatedNetworkTest, IsolationFailsClosed) {
  // Where no further user namespace may be made, as on a computer that does not allow them: their
  // number limited to 0 (the kernel says ENOSPC, "no space left on device"), or a caller in a
  // chroot (EPERM, as where they are not allowed to this user). Each inside a user and mount
  // namespace of its own, so nothing of the machine changes.
  if (!std::getenv("TAVO_NO_USERNS")) {
    if (!userNamespacesWork()) {
      // This machine itself is such a place.
    } else {
      const std::string self = fs::read_symlink("/proc/self/exe").string();
      const std::string test = "\"$0\" --gtest_filter=IsolatedNetworkTest.IsolationFailsClosed";
      const fs::path root = fs::temp_directory_path() / ("isolated-root-" + std::to_string(::getpid()));
      fs::create_directories(root);
      for (const std::string& inside :
           {"echo 0 > /proc/sys/user/max_user_namespaces && exec " + test,
            "mount --rbind / " + root.string() + " && exec chroot " + root.string() + " " + test}) {
        SCOPED_TRACE(inside);
        const std::string cmd = "TAVO_NO_USERNS=1 unshare -rm sh -c '" + inside + "' " + self;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
      }
      fs::remove(root);
      return;
    }
  }
  const fs::path marker = fs::temp_directory_path() / ("isolated-ran-" + std::to_string(::getpid()));
  Command cmd = test::sh("touch " + marker.string());
  cmd.isolatedPort = kWayOut;
  bool handed = false;
  cmd.onIsolatedListener = [&](UniqueFd) { handed = true; };
  auto r = run(Context::background(), cmd);
  ASSERT_FALSE(r.ok());
  const auto* start = r.error().find<StartError>();
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->isolation);
  EXPECT_EQ(r.error().message(), "无法启动 sh：无法给它建立隔离的网络（这台电脑不允许建立用户命名空间）");
  EXPECT_FALSE(handed);
  EXPECT_FALSE(fs::exists(marker));
  fs::remove(marker);
}

}  // namespace
}  // namespace tavo::process
