#pragma once

#include <span>

#include "internal/app/ip_address.h"

namespace tavo::encoder {

// True when one of `ips` is this computer itself or its local network as the interfaces say at
// this moment (getifaddrs, read once for all of them): an address of any interface, or inside
// the subnet an interface reaches directly (its address with its prefix length, IPv4 and IPv6
// alike). Such addresses may look public to the address table: most home links give the
// computer a global IPv6 address whose /64 it shares with its neighbours (a NAS, a printer), and
// a page's server sees that address. IPv4-mapped and NAT64 forms count as their IPv4 address.
// When the interfaces cannot be read every address counts as ours, so the connection is refused.
bool anyOwnNetworkAddress(std::span<const app::IpAddress> ips);

inline bool isOwnNetworkAddress(const app::IpAddress& ip) {
  return anyOwnNetworkAddress(std::span(&ip, 1));
}

}  // namespace tavo::encoder
