#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "internal/encoder/fetch/testing/neighbour_rig.h"

namespace tavo::test {

// Tests of the allowed side of the public-address guard need a public address that sends nothing
// off the machine: they re-run their own program in a fresh user and network namespace, joined
// to a second one that holds this documentation address (NeighbourRig): a server made for it
// (RawHttpServer) listens over there, reached through a route as a public server is.
inline constexpr const char* kPublicTestHost = NeighbourRig::kSiteV4;
// An address of the local network, there when a test asks for it (`withPrivateHost`).
inline constexpr const char* kPrivateTestHost = "10.9.9.9";

inline bool publicNamespacesWork() {
  return std::system("unshare -rn true 2>/dev/null") == 0;
}

// What a namespace has besides the public address.
struct NamespaceExtras {
  // kPrivateTestHost on the loopback device too.
  bool withPrivateHost = false;
  // No further user namespace can be made inside it.
  bool withoutUserNamespaces = false;
};

// Runs this program's tests that match `filter` inside such a namespace; the system() status.
inline int rerunInPublicNamespace(const std::string& filter, NamespaceExtras extras = {}) {
  std::string setup = "ip link set lo up";
  if (extras.withPrivateHost) setup += " && ip addr add " + std::string(kPrivateTestHost) + "/32 dev lo";
  if (extras.withoutUserNamespaces) setup += " && echo 0 > /proc/sys/user/max_user_namespaces";
  std::string cmd = "TAVO_PUBLIC_NETNS=1 unshare -rn sh -c '" + setup +
                    " && exec \"$0\" --gtest_filter=" + filter + "' " +
                    std::filesystem::read_symlink("/proc/self/exe").string();
  return std::system(cmd.c_str());
}

// The whole body of the test that runs the tests matching `filter` inside such a namespace; skipped
// inside one, and where user namespaces are not allowed.
inline void runInsidePublicNamespace(const std::string& filter, NamespaceExtras extras = {}) {
  if (insidePublicNamespace()) GTEST_SKIP();
  if (!publicNamespacesWork()) GTEST_SKIP() << "no user namespaces here";
  EXPECT_EQ(rerunInPublicNamespace(filter, extras), 0) << "tests inside the namespace failed (output above)";
}

}  // namespace tavo::test
