#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "internal/platform/http/http_client.h"
#include "internal/platform/http/http_error.h"
#include "internal/platform/http/http_global.h"

namespace tavo::test {

// A cpp-httplib server on 127.0.0.1 and a free port; register handlers on `server`, then start().
class TestServer {
 public:
  TestServer() { http::httpGlobalInit(); }
  ~TestServer() {
    release();
    if (thread_.joinable()) {
      server.stop();
      thread_.join();
    }
  }

  void start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int port() const { return port_; }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  // Slow handlers wait here until the test (or the teardown) lets them go.
  bool waitForRelease(std::chrono::seconds limit = std::chrono::seconds(20)) const {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!released_ && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return released_;
  }
  void release() { released_ = true; }

  httplib::Server server;

 private:
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> released_{false};
};

// Options of a client that ignores the environment's proxies.
inline http::HttpClient::Options directOptions() {
  http::HttpClient::Options o;
  o.proxy.reset();
  return o;
}

// The transport kind of a failure; kOther when it is no HttpError.
inline http::HttpError::Kind kindOf(const Error& e) {
  const http::HttpError* h = e.find<http::HttpError>();
  return h ? h->kind : http::HttpError::Kind::kOther;
}

}  // namespace tavo::test
