// The filtering proxy under many connections: a playlist of tens of thousands of tiny segments,
// one connection each, must not pile up threads, and a thread that cannot be started refuses
// one connection instead of ending the program.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "internal/encoder/fetch/filtering_proxy.h"
#include "internal/encoder/fetch/tests/fetch_fixture.h"
#include "internal/encoder/fetch/tests/media_site.h"
#include "internal/encoder/fetch/tests/proxy_exchange.h"
#include "internal/platform/base/write_all.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::encoder {
namespace {

// A loopback server that answers one connection at a time and closes it, so that it adds no
// threads of its own: GET of the playlist, or a "Range: bytes=a-b" of the stream file.
class SequentialServer {
 public:
  SequentialServer(std::string playlist, std::string stream)
      : playlist_(std::move(playlist)), stream_(std::move(stream)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 256);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
  }
  ~SequentialServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }

 private:
  void loop() {
    while (!stop_) {
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      answer(c);
      ::close(c);
    }
  }
  void answer(int c) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      head.append(buf, static_cast<std::size_t>(n));
    }
    ++requests_;
    std::string body = playlist_;
    std::string status = "200 OK";
    if (head.find(" /stream.ts ") != std::string::npos) {
      long long first = 0, last = static_cast<long long>(stream_.size()) - 1;
      if (auto at = head.find("Range: bytes="); at != std::string::npos)
        test::parseRange(head.substr(at + 7, head.find("\r\n", at) - at - 7),
                         static_cast<long long>(stream_.size()), first, last);
      body = stream_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1));
      status = "206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
               std::to_string(last) + "/" + std::to_string(stream_.size());
    }
    (void)sendAll(c, "HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body);
  }

  std::string playlist_;
  std::string stream_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The address space in bytes: threads that ended but were never joined keep their stacks here.
std::int64_t addressSpace() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmSize:")) return std::stoll(line.substr(7)) * 1024;
  return 0;
}

// The most threads this process had while it was alive, sampled.
class ThreadSampler {
 public:
  ThreadSampler()
      : thread_([this] {
          while (!stop_) {
            most_ = std::max(most_.load(), threadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  ~ThreadSampler() { stop(); }
  std::size_t stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return most_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> most_{0};
  std::thread thread_;
};

class FilteringProxyLoadTest : public test::FetchTest {};

TEST_F(FilteringProxyLoadTest, TensOfThousandsOfSegmentsThroughTheProxyKeepThreadsFew) {
  // One small TS stream cut into 188-byte segments (a TS packet each) by byte ranges: every
  // segment is a request of its own, and the proxy closes every connection after one.
  std::filesystem::create_directories(dir_);
  const std::string ts = (dir_ / "stream.ts").string();
  const std::string make =
      "ffmpeg -v error -y -f lavfi -i color=gray:size=160x120:rate=25 -t 4 -vf noise=alls=100:allf=t "
      "-c:v libx264 -preset ultrafast -qp 0 -f mpegts " +
      ts;
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string stream = test::readFile(ts);
  const std::size_t segments = stream.size() / 188;
  ASSERT_GE(segments, 20000u);
  std::string playlist = "#EXTM3U\n#EXT-X-VERSION:4\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
  for (std::size_t i = 0; i < segments; ++i)
    playlist += "#EXTINF:0.001,\n#EXT-X-BYTERANGE:188@" + std::to_string(i * 188) + "\nstream.ts\n";
  playlist += "#EXT-X-ENDLIST\n";
  SequentialServer server(playlist, stream);

  const std::size_t threadsBefore = threadCount();
  const std::int64_t spaceBefore = addressSpace();
  {
    auto proxy = FilteringProxy::start([](const std::vector<app::IpAddress>&) { return true; });
    ASSERT_TRUE(proxy.ok());
    ThreadSampler sampler;
    process::Command ffmpeg{
        test::kFFmpegPath,
        {"-v", "error", "-nostdin", "-protocol_whitelist", "http,tcp,httpproxy", "-http_proxy",
         (*proxy)->url(), "-i", server.url("/index.m3u8"), "-map", "0", "-c", "copy", "-f", "null", "-"}};
    auto out = process::run(Context::withTimeout(Context::background(), std::chrono::minutes(3)), ffmpeg);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out->status.success()) << out->errorTail;
    std::size_t most = sampler.stop();
    EXPECT_LE(most, threadsBefore + FilteringProxy::kMaxConnections + 2);
    // Joined threads give their stacks back; 20 000 kept ones would hold over 100 GiB.
    EXPECT_LT(addressSpace() - spaceBefore, std::int64_t(2) << 30);
  }
  EXPECT_GE(server.requests(), static_cast<int>(segments));
}

// A plain request through the proxy to `target`: the whole reply.
std::string askThrough(const std::string& proxyUrl, const std::string& target) {
  return test::ask(proxyUrl, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
}

TEST(FilteringProxyLimitTest, AThreadThatCannotStartRefusesOneConnection) {
  // In a child process: the address space is capped just above what it uses, so no new thread
  // stack fits; once the cap is lifted the proxy serves again.
  EXPECT_EXIT(
      {
        SequentialServer server("hello", "");
        auto proxy = FilteringProxy::start([](const std::vector<app::IpAddress>&) { return true; });
        if (!proxy.ok()) std::_Exit(10);
        rlimit old{};
        ::getrlimit(RLIMIT_AS, &old);
        rlimit tight = old;
        tight.rlim_cur = static_cast<rlim_t>(addressSpace() + (4 << 20));
        ::setrlimit(RLIMIT_AS, &tight);
        std::string refused = askThrough((*proxy)->url(), server.url("/index.m3u8"));
        ::setrlimit(RLIMIT_AS, &old);
        if (!refused.starts_with("HTTP/1.1 503")) std::_Exit(11);
        std::string served = askThrough((*proxy)->url(), server.url("/index.m3u8"));
        if (!served.starts_with("HTTP/1.1 200") || !served.ends_with("hello")) std::_Exit(12);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// As another user: asks the proxy on argv[1] to relay to argv[2] and prints the reply, then holds
// 200 silent connections to it (more than its workers and its listen queue) for 6 s.
constexpr const char* kForeignClient = R"py(
import socket, sys, time
port = int(sys.argv[1])
s = socket.create_connection(("127.0.0.1", port), timeout=5)
s.sendall(("GET " + sys.argv[2] + " HTTP/1.1\r\nHost: x\r\n\r\n").encode())
try:
    got = s.recv(4096)
except OSError:
    got = b""
print("relay", repr(got[:12]), flush=True)
held = []
for _ in range(200):
    c = socket.socket()
    c.setblocking(False)
    c.connect_ex(("127.0.0.1", port))
    held.append(c)
time.sleep(1)
print("holding", flush=True)
time.sleep(6)
)py";

TEST(FilteringProxyUsersTest, AnotherUsersConnectionsNeitherRelayNorHoldTheWorkers) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  test::MediaSite site;
  site.page("/hello", "hi there", "text/plain");
  auto proxy = FilteringProxy::start([](const std::vector<app::IpAddress>&) { return true; });
  ASSERT_TRUE(proxy.ok());
  const std::string port = (*proxy)->url().substr((*proxy)->url().rfind(':') + 1);

  std::mutex mu;
  std::condition_variable cv;
  bool holding = false;
  std::string relay;
  process::Command foreign{"setpriv",
                           {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                            kForeignClient, port, site.url("/hello")}};
  foreign.onLine = [&](std::string_view line) {
    std::lock_guard lock(mu);
    if (line.starts_with("relay ")) relay = std::string(line.substr(6));
    if (line == "holding") holding = true;
    cv.notify_all();
  };
  std::thread client([&] {
    auto out = process::run(Context::background(), foreign);
    std::lock_guard lock(mu);
    holding = true;  // also when it could not run: the wait below ends
    cv.notify_all();
    EXPECT_TRUE(out.ok() && out->status.success()) << (out.ok() ? out->errorTail : out.error().message());
  });
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return holding; });
  }
  // Our own request is served at once, however many connections the other user holds.
  const auto start = std::chrono::steady_clock::now();
  const std::string ours = askThrough((*proxy)->url(), site.url("/hello"));
  const auto waited = std::chrono::steady_clock::now() - start;
  client.join();
  EXPECT_TRUE(ours.starts_with("HTTP/1.1 200") && ours.ends_with("hi there")) << ours;
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_EQ(relay, "b''") << "another user's request was relayed";
  EXPECT_EQ(site.requests(), 1);
}

}  // namespace
}  // namespace tavo::encoder
