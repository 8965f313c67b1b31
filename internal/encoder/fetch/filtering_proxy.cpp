#include "internal/encoder/fetch/filtering_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include "internal/app/public_address.h"
#include "internal/app/url.h"
#include "internal/encoder/fetch/host_resolver.h"
#include "internal/encoder/fetch/own_networks.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/write_all.h"

namespace tavo::encoder {
namespace {

constexpr std::size_t kMaxHead = 64 << 10;
// Our children send their request as soon as they are connected; a silent connection only holds
// a worker.
constexpr int kHeadWaitMs = 5000;
constexpr int kIdleMs = 120000;
constexpr int kConnectWaitMs = 15000;
constexpr int kAcceptRetryMs = 100;

// Best effort: the connection is closed after it whether or not the client read it.
void reply(int fd, int status, std::string_view reason, const std::string& text) {
  (void)sendAll(fd,
                "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                    std::to_string(text.size()) + "\r\n\r\n" + text);
}

// Whether the other end of a loopback connection is a socket of our own user. TCP has no peer
// credentials, but the kernel's socket table knows each socket's owner: asked for exactly the
// peer's socket (its local end is our remote end and back). Not found (already gone) counts as
// foreign.
bool fromOurUser(int fd) {
  sockaddr_in peer{}, self{};
  socklen_t len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET)
    return false;
  len = sizeof self;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) != 0) return false;
  UniqueFd diag(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!diag.valid()) return false;
  struct {
    nlmsghdr head;
    inet_diag_req_v2 req;
  } ask{};
  ask.head.nlmsg_len = sizeof ask;
  ask.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.head.nlmsg_flags = NLM_F_REQUEST;
  ask.req.sdiag_family = AF_INET;
  ask.req.sdiag_protocol = IPPROTO_TCP;
  ask.req.idiag_states = ~0u;
  ask.req.id.idiag_sport = peer.sin_port;
  ask.req.id.idiag_dport = self.sin_port;
  ask.req.id.idiag_src[0] = peer.sin_addr.s_addr;
  ask.req.id.idiag_dst[0] = self.sin_addr.s_addr;
  ask.req.id.idiag_cookie[0] = ask.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(diag.get(), &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) !=
      static_cast<ssize_t>(sizeof ask))
    return false;
  alignas(nlmsghdr) char buf[1024];
  ssize_t n;
  do n = ::recv(diag.get(), buf, sizeof buf, 0);
  while (n < 0 && errno == EINTR);
  const auto* answer = reinterpret_cast<const nlmsghdr*>(buf);
  if (n < static_cast<ssize_t>(sizeof(nlmsghdr)) || !NLMSG_OK(answer, static_cast<unsigned>(n)) ||
      answer->nlmsg_type != SOCK_DIAG_BY_FAMILY || answer->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
    return false;
  return reinterpret_cast<const inet_diag_msg*>(NLMSG_DATA(answer))->idiag_uid == ::geteuid();
}

// Waits for fd (and the stop pipe); false on stop, time-out or error.
bool waitReadable(int fd, int stop, int ms) {
  pollfd p[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
  int n;
  do n = ::poll(p, 2, ms);
  while (n < 0 && errno == EINTR);
  return n > 0 && !(p[1].revents & POLLIN) && (p[0].revents & (POLLIN | POLLHUP | POLLERR));
}

UniqueFd connectTo(const app::IpAddress& ip, int port, int stop) {
  sockaddr_storage ss{};
  socklen_t len;
  if (ip.v4) {
    auto* in = reinterpret_cast<sockaddr_in*>(&ss);
    in->sin_family = AF_INET;
    in->sin_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&in->sin_addr, ip.bytes.data(), 4);
    len = sizeof(sockaddr_in);
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&ss);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&in6->sin6_addr, ip.bytes.data(), 16);
    len = sizeof(sockaddr_in6);
  }
  UniqueFd fd(::socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return {};
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&ss), len) != 0) {
    if (errno != EINPROGRESS) return {};
    pollfd p[2] = {{fd.get(), POLLOUT, 0}, {stop, POLLIN, 0}};
    int err = 0;
    socklen_t errLen = sizeof err;
    if (::poll(p, 2, kConnectWaitMs) <= 0 || (p[1].revents & POLLIN) ||
        ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &errLen) != 0 || err != 0)
      return {};
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

Result<std::unique_ptr<FilteringProxy>> FilteringProxy::start(AddressCheck allowed) {
  if (!allowed) {
    allowed = [](const std::vector<app::IpAddress>& ips) {
      return std::all_of(ips.begin(), ips.end(), app::IsPublicIP) && !anyOwnNetworkAddress(ips);
    };
  }
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return errnoError(errno, "代理启动失败");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int fds[2];
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd.get(), 64) != 0 ||
      ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(fds, O_CLOEXEC) != 0)
    return errnoError(errno, "代理启动失败");
  return std::unique_ptr<FilteringProxy>(new FilteringProxy(
      std::move(fd), ntohs(addr.sin_port), UniqueFd(fds[0]), UniqueFd(fds[1]), std::move(allowed)));
}

FilteringProxy::FilteringProxy(UniqueFd listenFd, int port, UniqueFd stopRead, UniqueFd stopWrite,
                               AddressCheck allowed)
    : listen_fd_(std::move(listenFd)),
      port_(port),
      stop_read_(std::move(stopRead)),
      stop_write_(std::move(stopWrite)),
      allowed_(std::move(allowed)) {
  workers_.reserve(kMaxConnections);
  acceptor_ = std::thread([this] { acceptLoop(listen_fd_.get()); });
}

FilteringProxy::~FilteringProxy() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  work_.notify_all();
  freed_.notify_all();
  // One byte that nobody reads keeps the stop pipe readable for every waiter.
  [[maybe_unused]] ssize_t n = ::write(stop_write_.get(), "x", 1);
  acceptor_.join();
  // No acceptor is added once stopping_ is set.
  for (auto& t : acceptors_) t.join();
  for (auto& t : workers_) t.join();
}

std::string FilteringProxy::url() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void FilteringProxy::addListener(UniqueFd listener) {
  std::lock_guard lock(mu_);
  if (stopping_) return;
  const int fd = listener.get();
  listeners_.push_back(std::move(listener));
  acceptors_.emplace_back([this, fd] { acceptLoop(fd); });
}

void FilteringProxy::acceptLoop(int fd) {
  while (waitReadable(fd, stop_read_.get(), -1)) {
    {
      // At the cap the next connection stays in the listen queue until a worker is free.
      std::unique_lock lock(mu_);
      freed_.wait(lock,
                  [&] { return stopping_ || idle_ > waiting_.size() || workers_.size() < kMaxConnections; });
      if (stopping_) return;
    }
    UniqueFd client(::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.valid()) {
      // Out of descriptors or memory: pause instead of spinning on a connection we cannot take.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        waitReadable(stop_read_.get(), stop_read_.get(), kAcceptRetryMs);
      continue;
    }
    // Any local user can reach our loopback port: another user's connection is closed before it
    // takes a worker. A listener in a child's own network is reachable from that child alone.
    if (fd == listen_fd_.get() && !fromOurUser(client.get())) continue;
    if (!dispatch(client)) reply(client.get(), 503, "Service Unavailable", "代理忙不过来，请稍后再试");
  }
}

bool FilteringProxy::dispatch(UniqueFd& client) {
  std::lock_guard lock(mu_);
  // With more than one acceptor the cap may be reached between the wait and here: then the
  // connection waits for the next free worker.
  if (idle_ <= waiting_.size() && workers_.size() < kMaxConnections) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::exception&) {
      // No thread for it (the system's limit): this connection is refused, the proxy goes on.
      return false;
    }
  }
  waiting_.push_back(std::move(client));
  work_.notify_one();
  return true;
}

void FilteringProxy::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    ++idle_;
    freed_.notify_one();
    work_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    --idle_;
    if (stopping_) return;
    UniqueFd client = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    serve(client.get());
    client.reset();
    lock.lock();
  }
}

void FilteringProxy::serve(int client) {
  std::string head;
  std::size_t end;
  while ((end = head.find("\r\n\r\n")) == std::string::npos) {
    if (head.size() > kMaxHead || !waitReadable(client, stop_read_.get(), kHeadWaitMs)) return;
    char buf[8192];
    ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n <= 0) return;
    head.append(buf, static_cast<std::size_t>(n));
  }
  std::string rest = head.substr(end + 4);
  head.resize(end + 2);

  std::size_t lineEnd = head.find("\r\n");
  std::string line = head.substr(0, lineEnd);
  std::size_t s1 = line.find(' '), s2 = line.rfind(' ');
  if (s1 == std::string::npos || s2 == s1) return reply(client, 400, "Bad Request", "请求格式不对");
  std::string method = line.substr(0, s1), target = line.substr(s1 + 1, s2 - s1 - 1),
              version = line.substr(s2 + 1);

  if (method == "CONNECT") {
    std::string host, port;
    if (app::splitHostPort(target, host, port)) return reply(client, 400, "Bad Request", "请求格式不对");
    UniqueFd up = connectChecked(client, host, port);
    if (!up.valid()) return;
    if (sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n").ok() && sendAll(up.get(), rest).ok())
      relay(client, up.get());
    return;
  }

  auto u = app::Url::parse(target);
  if (!u.ok() || u->scheme != "http" || u->hostname().empty())
    return reply(client, 400, "Bad Request", "只转发 http 请求");
  std::string port = u->port().empty() ? "80" : u->port();
  std::string request = method + " " + (u->rawPath.empty() ? "/" : u->rawPath) +
                        (u->rawQuery.empty() ? "" : "?" + u->rawQuery) + " " + version + "\r\n";
  // Hop-by-hop fields stay here; one request per connection keeps every request checked.
  for (std::size_t at = lineEnd + 2; at < head.size();) {
    std::size_t next = head.find("\r\n", at);
    std::string field = head.substr(at, next - at);
    at = next + 2;
    std::string name = field.substr(0, field.find(':'));
    if (equalsIgnoreAsciiCase(name, "Proxy-Connection") ||
        equalsIgnoreAsciiCase(name, "Proxy-Authorization") || equalsIgnoreAsciiCase(name, "Connection") ||
        equalsIgnoreAsciiCase(name, "Keep-Alive"))
      continue;
    request += field + "\r\n";
  }
  request += "Connection: close\r\n\r\n";
  UniqueFd up = connectChecked(client, u->hostname(), port);
  if (!up.valid()) return;
  if (sendAll(up.get(), request).ok() && sendAll(up.get(), rest).ok()) relay(client, up.get());
}

UniqueFd FilteringProxy::connectChecked(int client, const std::string& host, const std::string& portText) {
  int port = 0;
  for (char c : portText) {
    if (c < '0' || c > '9' || port > 65535) return reply(client, 400, "Bad Request", "端口不对"), UniqueFd();
    port = port * 10 + (c - '0');
  }
  if (port <= 0 || port > 65535) return reply(client, 400, "Bad Request", "端口不对"), UniqueFd();

  std::vector<app::IpAddress> addresses;
  if (auto ip = app::IpAddress::parse(host)) {
    addresses.push_back(*ip);
  } else {
    auto found = resolveHost(Context::background(), host);
    if (!found.ok() || found->empty())
      return reply(client, 502, "Bad Gateway", "域名解析失败：" + host), UniqueFd();
    addresses = std::move(*found);
  }
  if (!allowed_(addresses)) return reply(client, 403, "Forbidden", "不允许连接内网地址 " + host), UniqueFd();
  for (const auto& ip : addresses) {
    if (UniqueFd fd = connectTo(ip, port, stop_read_.get()); fd.valid()) return fd;
  }
  reply(client, 502, "Bad Gateway", "无法连接 " + host);
  return {};
}

void FilteringProxy::relay(int a, int b) {
  bool aOpen = true;
  char buf[64 << 10];
  for (;;) {
    pollfd p[3] = {
        {a, static_cast<short>(aOpen ? POLLIN : 0), 0}, {b, POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
    int n = ::poll(p, 3, kIdleMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (p[2].revents & POLLIN)) return;
    for (int i = 0; i < 2; ++i) {
      if ((i == 0 && !aOpen) || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      int from = i == 0 ? a : b, to = i == 0 ? b : a;
      ssize_t got = ::recv(from, buf, sizeof buf, 0);
      if (got <= 0) {
        // The server is done: the reply is complete. The client is done sending: pass that on.
        if (i == 1) return;
        aOpen = false;
        ::shutdown(to, SHUT_WR);
        continue;
      }
      if (!sendAll(to, std::string_view(buf, static_cast<std::size_t>(got))).ok()) return;
    }
  }
}

}  // namespace tavo::encoder
