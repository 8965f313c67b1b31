// A kept connection that the server resets on its second request, before any byte of the reply:
// libcurl would send that request once more on a new connection, unasked. A request that changes
// the server's state must reach it once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/platform/base/write_all.h"
#include "internal/platform/http/http_client.h"
#include "internal/platform/http/testing/test_server.h"

namespace tavo::http {
namespace {

// Answers the first request of every connection with 200 and keeps the connection; resets it on
// the second. Records each request it read as "METHOD PATH".
class ResettingServer {
 public:
  ResettingServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { acceptLoop(); });
  }
  ~ResettingServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
    for (auto& t : connections_) t.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> requests() {
    std::lock_guard lock(mu_);
    return requests_;
  }

 private:
  void acceptLoop() {
    for (;;) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::string buffer;
    for (int served = 0;; ++served) {
      std::string head;
      if (!readRequest(fd, buffer, head)) break;
      {
        std::lock_guard lock(mu_);
        requests_.push_back(head.substr(0, head.find(" HTTP/")));
      }
      if (served == 1) {
        linger reset{1, 0};  // closing now sends a reset
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        break;
      }
      if (writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: application/json\r\n\r\n{}"))
        break;
    }
    ::close(fd);
  }

  // One request's head (and its body, read and dropped); false at the connection's end.
  static bool readRequest(int fd, std::string& buffer, std::string& head) {
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
      if (!readMore(fd, buffer)) return false;
    head = buffer.substr(0, end);
    size_t length = 0;
    if (size_t at = head.find("Content-Length: "); at != std::string::npos)
      length = std::stoul(head.substr(at + 16));
    while (buffer.size() < end + 4 + length)
      if (!readMore(fd, buffer)) return false;
    buffer.erase(0, end + 4 + length);
    return true;
  }
  static bool readMore(int fd, std::string& buffer) {
    char chunk[4096];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::vector<std::thread> connections_;
  std::mutex mu_;
  std::vector<std::string> requests_;
};

TEST(HttpClientReuseTest, PostIsNeverSentAgainAfterAKeptConnectionIsReset) {
  ResettingServer server;
  HttpClient client(test::directOptions());
  HttpRequest get;
  get.url = server.url("/api/local/config");
  ASSERT_TRUE(client.send(Context::background(), get).ok());

  // The kept connection of the first request is reset when it carries a second one.
  HttpRequest post;
  post.method = "POST";
  post.url = server.url("/api/local/init");
  post.headers.set("Content-Type", "application/json");
  post.body = RequestBody::fromString(R"({"title":"x"})");
  auto sent = client.send(Context::background(), post);
  std::vector<std::string> seen = server.requests();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "POST /api/local/init"), 1)
      << ::testing::PrintToString(seen);
  // Nothing came back from the one it reached, or it answered: either way not twice.
  if (sent.ok()) {
    EXPECT_EQ(sent->status, 200);
  }
}

}  // namespace
}  // namespace tavo::http
