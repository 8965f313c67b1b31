#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "internal/platform/base/error.h"

namespace tavo::devserver {

// One HTTP listener on 127.0.0.1 running on its own thread; it can be stopped and started again
// on the same port, with its routes installed afresh each time.
class Listener {
 public:
  using Install = std::function<void(httplib::Server&)>;

  Listener(Install install, int threads, int recvBuffer = 0)
      : install_(std::move(install)), threads_(threads), recv_buffer_(recvBuffer) {}
  ~Listener() { stop(); }

  // Binds `port` (0: a free one; after a stop, the port used before).
  Error start(int port = 0);
  void stop();
  bool running() const { return running_; }
  int port() const { return port_; }
  // Set while stopping, so handlers that hold a request back let go.
  bool stopping() const { return stopping_; }

  // Closes the connection of a request that reached this listener without answering it.
  void dropConnection(const httplib::Request& req) const;

  // Connections accepted and not yet closed, with those waiting to be accepted: once a peer has
  // stopped, none of its own is left when everything it sent has been answered.
  int openConnections() const;
  // The socket of a request that reached this listener, or -1 when its connection has already
  // been reset. It stays open while the request is handled.
  int socketOf(const httplib::Request& req) const;
  // Whether the client at the other end has closed or reset its connection (-1 counts as gone).
  static bool peerGone(int sock);

 private:
  void closeConnections(int remotePort) const;

  Install install_;
  int threads_;
  int recv_buffer_;
  std::mutex mu_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int> port_{0};
};

}  // namespace tavo::devserver
