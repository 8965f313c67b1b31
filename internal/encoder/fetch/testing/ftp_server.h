/*
 * Serves fixed files over passive-mode FTP for tests. The constructor opens a listener on an
 * ephemeral port of the given address and starts an accept thread, which spawns one serve thread
 * per control connection. Each serve thread answers commands line by line; PASV or EPSV opens a
 * one-shot data listener that the next RETR accepts once and then closes. Data connections are
 * counted as well as control ones. The destructor stops accepting, shuts down every open control
 * socket so blocked reads end, and joins all threads.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "internal/encoder/fetch/testing/neighbour_rig.h"
#include "internal/platform/base/write_all.h"

namespace tavo::test {

// A tiny passive-mode FTP server on one address that serves named files to anyone, enough for
// Python's urllib (and so yt-dlp); it counts every connection it is offered, data ones included.
class FtpServer {
 public:
  FtpServer(std::map<std::string, std::string> files, const std::string& address)
      : files_(std::move(files)), address_(address) {
    // Port 0 is bound, so the kernel picks the port and listenOn writes it back into port_ before
    // url() can use it.
    fd_ = listenOn(address_, port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  // Order matters: shutting the listener wakes the blocked accept so the acceptor sees stop_ and
  // ends; only then is threads_ no longer appended to and safe to walk and join.
  ~FtpServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    acceptor_.join();
    {
      std::lock_guard lock(mu_);
      // Shutting down each open control socket makes its pending recv return 0, so each serve
      // thread reaches finish and can be joined.
      for (int c : open_) ::shutdown(c, SHUT_RDWR);
    }
    for (auto& t : threads_) t.join();
    ::close(fd_);
  }

  std::string url(const std::string& path) const {
    return "ftp://" + address_ + ":" + std::to_string(port_) + path;
  }
  int connections() const { return connections_; }

 private:
  // serverSocket may create the socket inside the far network namespace when the address is the
  // public test site, so the listener lives where clients route to it.
  static int listenOn(const std::string& address, int& port) {
    const int fd = serverSocket(address, AF_INET);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 16);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
  }

  void acceptLoop() {
    while (!stop_) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ++connections_;
      std::lock_guard lock(mu_);
      open_.push_back(c);
      threads_.emplace_back([this, c] { serve(c); });
    }
  }

  static void say(int c, const std::string& line) { (void)sendAll(c, line + "\r\n"); }

  // Reads until a full CRLF-terminated line is buffered, then splits it into verb and argument at
  // the first space; verbs match in upper case only, and USER and PASS accept anything.
  void serve(int c) {
    std::string buf;
    int data = -1;
    say(c, "220 ready");
    for (;;) {
      std::size_t end;
      while ((end = buf.find("\r\n")) == std::string::npos) {
        char tmp[4096];
        const ssize_t n = ::recv(c, tmp, sizeof tmp, 0);
        if (n <= 0) return finish(c, data);
        buf.append(tmp, static_cast<std::size_t>(n));
      }
      const std::string line = buf.substr(0, end);
      buf.erase(0, end + 2);
      const std::string verb = line.substr(0, line.find(' '));
      const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
      if (verb == "USER") {
        say(c, "331 password please");
      } else if (verb == "PASS") {
        say(c, "230 logged in");
      } else if (verb == "TYPE" || verb == "MODE" || verb == "STRU") {
        say(c, "200 ok");
      } else if (verb == "CWD") {
        say(c, "250 ok");
      } else if (verb == "PWD") {
        say(c, "257 \"/\"");
      } else if (verb == "PASV" || verb == "EPSV") {
        // A second PASV drops the earlier data listener, so only the latest advertised port is
        // served.
        if (data >= 0) ::close(data);
        int port = 0;
        data = listenOn(address_, port);
        if (verb == "EPSV") {
          say(c, "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
        } else {
          std::string h = address_;
          for (char& ch : h)
            if (ch == '.') ch = ',';
          say(c, "227 Entering Passive Mode (" + h + "," + std::to_string(port / 256) + "," +
                     std::to_string(port % 256) + ")");
        }
      } else if (verb == "SIZE" || verb == "RETR") {
        // A leading slash is stripped and re-added, so "a.mp4" and "/a.mp4" both look up the key
        // "/a.mp4".
        auto it = files_.find("/" + arg.substr(arg.starts_with("/") ? 1 : 0));
        if (it == files_.end()) {
          say(c, "550 no such file");
        } else if (verb == "SIZE") {
          say(c, "213 " + std::to_string(it->second.size()));
        } else if (data < 0) {
          say(c, "425 use PASV first");
        } else {
          say(c, "150 Opening BINARY mode data connection (" + std::to_string(it->second.size()) + " bytes)");
          pollfd p{data, POLLIN, 0};
          // Waits up to 10 seconds for the client to connect to the data port; if none comes, no
          // bytes are sent but 226 is still replied.
          const int d = ::poll(&p, 1, 10000) == 1 ? ::accept4(data, nullptr, nullptr, SOCK_CLOEXEC) : -1;
          if (d >= 0) {
            ++connections_;
            (void)sendAll(d, it->second);
            ::close(d);
          }
          ::close(data);
          // Each RETR consumes its data listener, so the client must send PASV or EPSV again
          // before the next transfer.
          data = -1;
          say(c, "226 done");
        }
      } else if (verb == "QUIT") {
        say(c, "221 bye");
        return finish(c, data);
      } else {
        say(c, "502 not here");
      }
    }
  }

  // Removes the socket from open_ under the lock before closing it, so the destructor never shuts
  // down a descriptor already given back.
  void finish(int c, int data) {
    if (data >= 0) ::close(data);
    std::lock_guard lock(mu_);
    open_.remove(c);
    ::close(c);
  }

  std::map<std::string, std::string> files_;
  std::string address_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mu_;
  // Control sockets still being served, guarded by mu_; data sockets never enter this list.
  std::list<int> open_;
  std::list<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace tavo::test
