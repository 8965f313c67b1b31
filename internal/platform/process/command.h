#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/platform/base/unique_fd.h"

namespace tavo::process {

// What to run and how its output is taken; the program never goes through a shell.
struct Command {
  // A path, or a bare name looked up through PATH.
  std::string program;
  // The arguments after the program name.
  std::vector<std::string> args;
  // Working directory of the child; empty keeps ours.
  std::string dir;
  // "NAME=value" entries added to (or replacing in) the inherited environment.
  std::vector<std::string> env;
  // The child must use the proxy its arguments name and no other: none of our proxy variables
  // (http_proxy, https_proxy, all_proxy, ftp_proxy, no_proxy and the like, in either case)
  // reaches it, so no_proxy cannot send it around that proxy.
  bool withoutProxyVariables = false;
  // Above 0: the child runs as the same user in a user and network namespace of its own, where
  // only loopback exists, so neither it nor anything it starts can reach another address, whatever
  // it is told; in its own mount namespace the home folders (HOME and the user's own) are
  // read-only to it, but its working directory `dir`. Its one way out is a socket listening on
  // that namespace's 127.0.0.1 at this port, which onIsolatedListener gets once the child has
  // started (connections wait in its queue). When the namespaces cannot be made the program does
  // not run: a StartError with `isolation` set.
  int isolatedPort = 0;
  std::function<void(UniqueFd listener)> onIsolatedListener;
  // Above 0: the most bytes of memory the program (and whatever it starts) may write, set as its
  // data limit before it runs, with its address space held to kAddressSlack more for its
  // libraries and reservations; an allocation past it fails in the program.
  std::uint64_t memoryLimit = 0;
  static constexpr std::uint64_t kAddressSlack = std::uint64_t(2) << 30;
  // Standard error joins standard output on one pipe, in the order written.
  bool mergeStderr = false;
  // When set, standard output arrives here line by line (without the line break and a CR before it)
  // instead of in Outcome::output; a last line without a line break arrives too, and a line longer
  // than outputLimit arrives in pieces of that size.
  std::function<void(std::string_view line)> onLine;
  // Most bytes of standard output kept in Outcome::output (the last ones win).
  std::size_t outputLimit = 16 << 20;
  // Most bytes of standard error kept in Outcome::errorTail (the last ones win).
  std::size_t errorTailLimit = 64 << 10;
};

}  // namespace tavo::process
