#include "tools/devserver/listener.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace tavo::devserver {
namespace {

int portOf(const sockaddr_storage& sa) {
  if (sa.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(sa).sin_port);
  if (sa.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(sa).sin6_port);
  return -1;
}

// Calls `each(fd, peerPort)` for every socket of this process whose own end has this port, until
// it returns false; peerPort is -1 for a listening socket and for a connection already reset.
template <class F>
void eachSocketOn(int port, F each) {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return;
  while (dirent* e = readdir(fds)) {
    int fd = std::atoi(e->d_name);
    if (fd <= 2) continue;
    sockaddr_storage local{}, peer{};
    socklen_t ll = sizeof local, pl = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0 || portOf(local) != port) continue;
    int peerPort = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) == 0 ? portOf(peer) : -1;
    if (!each(fd, peerPort)) break;
  }
  closedir(fds);
}

}  // namespace

Error Listener::start(int port) {
  std::lock_guard lock(mu_);
  if (running_) return {};
  auto server = std::make_unique<httplib::Server>();
  int threads = threads_;
  server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  int recv = recv_buffer_;
  server->set_socket_options([recv](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (recv > 0) setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &recv, sizeof recv);
  });
  // A reply goes out in several writes: without this the last one waits on the client's
  // delayed acknowledgement, some 40 ms a request.
  server->set_tcp_nodelay(true);
  server->set_keep_alive_max_count(1000);
  install_(*server);

  int want = port != 0 ? port : port_.load();
  int bound = want != 0 ? (server->bind_to_port("127.0.0.1", want) ? want : -1)
                        : server->bind_to_any_port("127.0.0.1");
  if (bound <= 0) return Error("监听 127.0.0.1:" + std::to_string(want) + " 失败");
  port_ = bound;
  stopping_ = false;
  httplib::Server* raw = server.get();
  thread_ = std::thread([raw] { raw->listen_after_bind(); });
  while (!raw->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_ = std::move(server);
  running_ = true;
  return {};
}

void Listener::stop() {
  std::lock_guard lock(mu_);
  if (!server_) return;
  stopping_ = true;
  server_->stop();
  // Idle keep-alive connections would hold their threads (and this stop) for seconds.
  closeConnections(-1);
  if (thread_.joinable()) thread_.join();
  server_.reset();
  running_ = false;
}

void Listener::dropConnection(const httplib::Request& req) const {
  closeConnections(req.remote_port);
}

// httplib hands no socket to handlers: find ours by the two ports of the connection
// (remotePort -1: every connection accepted here).
void Listener::closeConnections(int remotePort) const {
  eachSocketOn(port_, [&](int fd, int peerPort) {
    if (peerPort < 0 || (remotePort >= 0 && peerPort != remotePort)) return true;
    struct linger hard {
      1, 0
    };  // a reset, as a crashed or overloaded server gives
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    shutdown(fd, SHUT_RDWR);
    return remotePort < 0;
  });
}

// Counted from the sockets themselves, not from the library's threads: an accepted socket is open
// from accept() until its last answer has gone out and it is closed.
int Listener::openConnections() const {
  int open = 0;
  eachSocketOn(port_, [&](int fd, int) {
    int listening = 0;
    socklen_t len = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) {
      ++open;
      return true;
    }
    // For a listening socket the kernel reports the length of its accept queue here.
    tcp_info info{};
    socklen_t il = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &il) == 0 && info.tcpi_state == TCP_LISTEN)
      open += static_cast<int>(info.tcpi_unacked);
    return true;
  });
  return open;
}

int Listener::socketOf(const httplib::Request& req) const {
  int found = -1;
  eachSocketOn(port_, [&](int fd, int peerPort) {
    if (peerPort != req.remote_port) return true;
    found = fd;
    return false;
  });
  return found;
}

bool Listener::peerGone(int sock) {
  if (sock < 0) return true;
  pollfd p{sock, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace tavo::devserver
