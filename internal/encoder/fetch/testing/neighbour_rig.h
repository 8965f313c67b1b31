#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "internal/platform/base/unique_fd.h"

namespace tavo::test {

// A computer on a home link, made inside the namespace a test re-runs in (so no interface of the
// machine is touched, and both namespaces vanish with the test program, however it ends): this
// side holds a "global" IPv6 address with its /64 and a public IPv4 address with its /24 on one
// end of a veth pair; the other end, in a second network namespace, is a neighbour on the same
// prefixes and the router to "the Internet", whose site addresses sit on that namespace's
// loopback and are reached through default routes, as public servers are: never on an
// interface of the computer itself.
class NeighbourRig {
 public:
  static constexpr const char* kOwnV6 = "2001:db8:1::10";
  static constexpr const char* kOwnV4 = "203.0.113.10";
  static constexpr const char* kNeighbourV6 = "2001:db8:1::20";
  static constexpr const char* kNeighbourV4 = "203.0.113.20";
  static constexpr const char* kSiteV6 = "2001:db8:2::10";
  static constexpr const char* kSiteV4 = "192.0.2.10";

  NeighbourRig() {
    bool made = false;
    std::thread([&] {
      // A network namespace of this thread alone; the descriptor keeps it after the thread ends.
      if (::unshare(CLONE_NEWNET) != 0) return;
      far_ = UniqueFd(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
      const std::string side = "ip link set lo up && ip link add tv-far type veth peer name tv-near netns " +
                               std::to_string(::getpid()) + " && ip addr add " + kNeighbourV6 +
                               "/64 dev tv-far nodad && ip addr add " + kNeighbourV4 +
                               "/24 dev tv-far && ip link set tv-far up && ip addr add " + kSiteV6 +
                               "/128 dev lo && ip addr add " + kSiteV4 + "/32 dev lo";
      made = far_.valid() && std::system(side.c_str()) == 0;
    }).join();
    const std::string near = std::string("ip link set lo up && ip addr add ") + kOwnV6 +
                             "/64 dev tv-near nodad && ip addr add " + kOwnV4 +
                             "/24 dev tv-near && ip link set tv-near up && ip route add default via " +
                             kNeighbourV4 + " && ip -6 route add default via " + kNeighbourV6;
    ok_ = made && std::system(near.c_str()) == 0;
  }

  bool ok() const { return ok_; }

  static bool isSiteAddress(const std::string& address) { return address == kSiteV4 || address == kSiteV6; }

  // Runs `f` on a thread inside the other namespace: the sockets it makes (a server's listener)
  // stay there. False when that namespace could not be entered.
  bool onTheOtherSide(const std::function<void()>& f) {
    bool entered = false;
    std::thread([&] {
      entered = ::setns(far_.get(), CLONE_NEWNET) == 0;
      if (entered) f();
    }).join();
    return entered;
  }

 private:
  UniqueFd far_;
  bool ok_ = false;
};

// Whether this program runs inside the namespace that public_namespace.h re-runs tests in.
inline bool insidePublicNamespace() {
  return std::getenv("TAVO_PUBLIC_NETNS") != nullptr;
}

// That namespace's link and its far side, made on first use inside the namespace.
inline NeighbourRig& publicRig() {
  static NeighbourRig rig;
  return rig;
}

// A TCP socket for a test server to listen on `address` with: made on the far side of the
// namespace's link when the address is the public site's there.
inline int serverSocket(const std::string& address, int family) {
  int fd = -1;
  auto open = [&] { fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0); };
  if (insidePublicNamespace() && NeighbourRig::isSiteAddress(address))
    publicRig().onTheOtherSide(open);
  else
    open();
  return fd;
}

}  // namespace tavo::test
