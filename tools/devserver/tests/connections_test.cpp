// What the stand-in holds open: a request it holds back counts until it is answered, and the
// hold ends as soon as the request's client is gone, so a test that stopped its peer waits for
// the peer's exchanges to end in moments, not for the whole hold.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "tools/devserver/dev_server.h"
#include "tools/devserver/tests/started_server.h"

namespace tavo::devserver {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  return pred();
}

// A client socket on 127.0.0.1:port that has sent `request`; -1 on a failure.
int sendRaw(int port, const std::string& request) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

class ConnectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = startedServer({{"demo", "demo-session", "", {"video.upload"}, ""}});
    ASSERT_TRUE(server_);
    source_ = ::testing::TempDir() + "/connections-source.bin";
    std::ofstream(source_, std::ios::binary) << std::string(50000, 's');
  }
  void TearDown() override { std::remove(source_.c_str()); }

  DevState& state() { return server_->state(); }
  int open() { return state().api->openConnections() + state().storage->openConnections(); }
  // As the control API reports it, for the port that holds the request.
  int reported(const std::string& port) {
    httplib::Client control(server_->apiURL());
    auto res = control.Get("/dev/connections");
    return res && res->status == 200 ? Json::parse(res->body).value(port, -1) : -1;
  }

  std::unique_ptr<DevServer> server_;
  std::string source_;
};

TEST_F(ConnectionsTest, AHeldRequestCountsUntilItsClientLeavesAndThenEndsAtOnce) {
  const std::string cookie = "Cookie: tavo_session=demo-session\r\n";
  struct Case {
    const char* name;
    const char* port;  // "api" or "storage"
    std::string request;
    // The request that the log shows once it has ended; empty: logged when its answer begins.
    const char* method;
    const char* path;
  } cases[] = {
      {"answer delayed by a fault", "api", "GET /api/local/config HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n",
       "GET", "/api/local/config"},
      {"long poll", "api", "GET /api/device/wait?id=bindevice0001 HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n",
       "GET", "/api/device/wait"},
      {"upload body no longer read", "storage",
       "PUT /u/v1/720p/seg_000.ts HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n0123456789", "PUT",
       "/u/v1/720p/seg_000.ts"},
      {"source reply gone silent", "api",
       "GET /api/device/source/abc123def456 HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().faults.clear();
    state().faults.add({"/api/local/config", "", 0, "delay", 200, "", 60000});
    state().faults.add({"/u/*", "", 0, "stall", 0, "", 60000});
    state().devices.addSource("abc123def456", {.Path = source_, .CutAfter = 1000, .Stalls = 1});
    state().log.clear();
    ASSERT_TRUE(eventually([&] { return open() == 0; }, 5s));

    const int port = std::string(c.port) == "api" ? state().api->port() : state().storage->port();
    const int fd = sendRaw(port, c.request);
    ASSERT_GE(fd, 0);
    // Held: the connection counts, on its own port, and the request has not ended.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(reported(c.port), 1);
    if (*c.method) {
      EXPECT_EQ(state().log.count(c.method, c.path), 0);
    }

    // The client leaves: the hold ends long before its time, with the request logged.
    const auto left = std::chrono::steady_clock::now();
    ::close(fd);
    EXPECT_TRUE(eventually([&] { return open() == 0; }, 5s)) << open();
    EXPECT_LT(std::chrono::steady_clock::now() - left, 5s);
    if (*c.method) {
      EXPECT_EQ(state().log.count(c.method, c.path), 1);
    }
  }
}

}  // namespace
}  // namespace tavo::devserver
