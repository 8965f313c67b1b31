#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "internal/app/ip_address.h"
#include "internal/platform/base/result.h"
#include "internal/platform/base/unique_fd.h"

namespace tavo::encoder {

// A forward proxy on 127.0.0.1 for the outside programs of a public-only fetch (ffmpeg, ffprobe,
// yt-dlp), which connect by themselves: plain HTTP requests and CONNECT tunnels, each upstream
// name resolved here and refused unless every address passes the check; the checked address is
// the one connected to. Connections are served by a pool of at most kMaxConnections threads that
// live as long as the proxy: a playlist of many segments, one connection each, never piles up
// threads, and beyond the cap new connections wait in the listen queue. A connection for which
// no thread can be started is answered 503 and closed.
//
// Only our own user's programs (the fetch's children) are served, so no other local user can
// relay through it or hold its workers: on its loopback port another user's connection is closed
// as soon as it is taken (its owner asked of the kernel's socket table), and a head must arrive
// within 5 s. A listener handed over by addListener lies in a child's own network, which only
// that child reaches.
class FilteringProxy {
 public:
  // Whether every address of one connection's host may be reached, asked once per connection.
  using AddressCheck = std::function<bool(const std::vector<app::IpAddress>&)>;
  // Enough for ffmpeg's playlists, segments and CONNECT tunnels open at once.
  static constexpr std::size_t kMaxConnections = 64;

  // Listens on a free port of 127.0.0.1; `allowed` defaults to the public-address rule, with the
  // computer's own addresses and local network refused as well.
  static Result<std::unique_ptr<FilteringProxy>> start(AddressCheck allowed = {});
  // Stops listening, ends every open connection and waits for them.
  ~FilteringProxy();
  FilteringProxy(const FilteringProxy&) = delete;
  FilteringProxy& operator=(const FilteringProxy&) = delete;

  // "http://127.0.0.1:<port>", the value of -http_proxy and --proxy.
  std::string url() const;
  // Also serves the connections of another listening socket (the way out of a child's own
  // network namespace), until the proxy stops.
  void addListener(UniqueFd listener);

 private:
  FilteringProxy(UniqueFd listenFd, int port, UniqueFd stopRead, UniqueFd stopWrite, AddressCheck allowed);
  void acceptLoop(int fd);
  // Hands the connection to an idle thread, else to a new one; false when none could be started.
  bool dispatch(UniqueFd& client);
  void work();
  void serve(int client);
  // Connects to host:port when every address of the host passes; on refusal writes the reply
  // and returns no descriptor.
  UniqueFd connectChecked(int client, const std::string& host, const std::string& port);
  void relay(int a, int b);

  UniqueFd listen_fd_;
  int port_;
  UniqueFd stop_read_;
  UniqueFd stop_write_;
  AddressCheck allowed_;
  std::mutex mu_;
  // Wakes idle workers for a waiting connection, and the acceptor for a freed worker.
  std::condition_variable work_;
  std::condition_variable freed_;
  std::deque<UniqueFd> waiting_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
  // Further listeners and their acceptors, guarded by mu_.
  std::vector<UniqueFd> listeners_;
  std::vector<std::thread> acceptors_;
};

}  // namespace tavo::encoder
