/*
 * Sends one raw request to a proxy listening on loopback and returns everything it answers until
 * the connection closes. With `tunnelled` set, it first reads the reply to `request` up to its
 * blank line, then sends `tunnelled` inside the tunnel, so the returned text holds both replies in
 * order.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace tavo::test {

// One raw exchange with the proxy: what it answers to `request`.
inline std::string ask(const std::string& proxyUrl, const std::string& request,
                       const std::string& tunnelled = {}) {
  int port = std::stoi(proxyUrl.substr(proxyUrl.rfind(':') + 1));
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A refused connection comes back as the answer text itself, so the caller sees it in its
  // comparison.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return "connect failed";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string out;
  char buf[4096];
  if (!tunnelled.empty()) {
    // Wait for the tunnel's 200, then speak HTTP inside it.
    while (out.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    ::send(fd, tunnelled.data(), tunnelled.size(), MSG_NOSIGNAL);
  }
  // Reads until the proxy closes the connection or fails; a proxy that keeps the connection open
  // holds the test here.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

}  // namespace tavo::test
