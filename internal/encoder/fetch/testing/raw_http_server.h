#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "internal/encoder/fetch/testing/neighbour_rig.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/write_all.h"

namespace tavo::test {

// One request as the raw server read it; header names in lower case.
struct RawRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

// The connection a handler answers on; it writes the reply bytes itself.
class RawConn {
 public:
  explicit RawConn(int fd) : fd_(fd) {}
  bool write(std::string_view data) { return sendAll(fd_, data).ok(); }
  // Ends the connection after this reply (a dropped transfer when the reply was short).
  void close() { closed_ = true; }
  bool closed() const { return closed_; }

  // A complete reply with a body.
  void reply(int status, const std::string& contentType, std::string_view body,
             const std::string& extraHeaders = {}) {
    write("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + contentType +
          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n");
    write(body);
  }

 private:
  int fd_;
  bool closed_ = false;
};

// A tiny HTTP/1.1 server with keep-alive whose handlers write raw replies, for the replies a
// library server would tidy up (wrong ranges, dropped bodies, missing lengths).
class RawHttpServer {
 public:
  using Handler = std::function<void(const RawRequest&, RawConn&)>;

  explicit RawHttpServer(Handler handler, const std::string& address = "127.0.0.1")
      : handler_(std::move(handler)) {
    // An IPv6 address ("::" is every address of both families) or an IPv4 one. The public test
    // site's addresses live on the far side of the namespace's link: the listener is made there.
    const bool v6 = address.find(':') != std::string::npos;
    fd_ = serverSocket(address, v6 ? AF_INET6 : AF_INET);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage ss{};
    socklen_t len;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
      a->sin6_family = AF_INET6;
      ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
      len = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&ss);
      a->sin_family = AF_INET;
      ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
      len = sizeof *a;
    }
    ::bind(fd_, reinterpret_cast<sockaddr*>(&ss), len);
    ::listen(fd_, 128);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
    port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    host_ = v6 ? "[" + address + "]" : address;
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~RawHttpServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    acceptor_.join();
    {
      std::lock_guard lock(mu_);
      for (int c : open_) ::shutdown(c, SHUT_RDWR);
    }
    for (auto& t : threads_) t.join();
    ::close(fd_);
  }

  int port() const { return port_; }
  std::string url(std::string_view path) const {
    return "http://" + host_ + ":" + std::to_string(port_) + std::string(path);
  }
  int requests() const { return requests_; }
  // Every connection it was offered, with or without a request on it.
  int connections() const { return connections_; }

 private:
  void acceptLoop() {
    while (!stop_) {
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (stop_) return;
        continue;
      }
      ++connections_;
      int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mu_);
      open_.push_back(c);
      threads_.emplace_back([this, c] { serve(c); });
    }
  }

  void serve(int c) {
    std::string buf;
    while (!stop_) {
      std::size_t end;
      while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
        char tmp[16384];
        ssize_t n = ::recv(c, tmp, sizeof tmp, 0);
        if (n <= 0) return finish(c);
        buf.append(tmp, static_cast<std::size_t>(n));
      }
      RawRequest req;
      std::string head = buf.substr(0, end);
      buf.erase(0, end + 4);
      std::size_t lineEnd = head.find("\r\n");
      std::string line = head.substr(0, lineEnd);
      std::size_t s1 = line.find(' '), s2 = line.rfind(' ');
      req.method = line.substr(0, s1);
      req.target = line.substr(s1 + 1, s2 - s1 - 1);
      for (std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2; at < head.size();) {
        std::size_t next = std::min(head.find("\r\n", at), head.size());
        std::string field = head.substr(at, next - at);
        at = next + 2;
        std::size_t colon = field.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = toLowerAscii(std::string_view(field).substr(0, colon));
        std::size_t v = field.find_first_not_of(' ', colon + 1);
        req.headers[name] = v == std::string::npos ? "" : field.substr(v);
      }
      ++requests_;
      RawConn conn(c);
      handler_(req, conn);
      if (conn.closed() || req.header("connection") == "close") return finish(c);
    }
    finish(c);
  }

  void finish(int c) {
    std::lock_guard lock(mu_);
    open_.remove(c);
    ::close(c);
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::string host_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::atomic<int> connections_{0};
  std::mutex mu_;
  std::list<int> open_;
  std::list<std::thread> threads_;
  std::thread acceptor_;
};

// This machine's own name when it resolves to loopback addresses only (as /etc/hosts usually
// makes it), else empty: a name that passes the text rules but leads to 127.0.0.1.
inline std::string loopbackName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &res) != 0) return {};
  bool loopback = res != nullptr;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    if (ai->ai_family == AF_INET)
      loopback &= (ntohl(reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr) >> 24) == 127;
    else
      loopback = false;
  }
  ::freeaddrinfo(res);
  return loopback ? std::string(name) : std::string();
}

// The byte range a "Range: bytes=a-b" or "bytes=a-" header asks for within size bytes.
inline bool parseRange(const std::string& header, long long size, long long& first, long long& last) {
  if (header.rfind("bytes=", 0) != 0) return false;
  std::size_t dash = header.find('-');
  if (dash == std::string::npos) return false;
  first = std::stoll(header.substr(6, dash - 6));
  std::string end = header.substr(dash + 1);
  last = end.empty() ? size - 1 : std::min(std::stoll(end), size - 1);
  return first <= last;
}

}  // namespace tavo::test
