#include "internal/encoder/fetch/own_networks.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace tavo::encoder {
namespace {

// The plain IPv4 address inside an IPv4-mapped (::ffff:0:0/96) or NAT64 (64:ff9b::/96) one.
app::IpAddress unwrapped(const app::IpAddress& ip) {
  if (ip.v4) return ip;
  static constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  static constexpr std::uint8_t kNat64[12] = {0x00, 0x64, 0xFF, 0x9B};
  if (std::memcmp(ip.bytes.data(), kMapped, 12) != 0 && std::memcmp(ip.bytes.data(), kNat64, 12) != 0)
    return ip;
  app::IpAddress v4;
  v4.v4 = true;
  std::memcpy(v4.bytes.data(), ip.bytes.data() + 12, 4);
  return v4;
}

// Whether a and b agree in their first `bits` bits.
bool samePrefix(const std::uint8_t* a, const std::uint8_t* b, int bits) {
  for (int i = 0; bits > 0; ++i, bits -= 8) {
    const auto mask = static_cast<std::uint8_t>(bits >= 8 ? 0xFF : 0xFF << (8 - bits));
    if ((a[i] & mask) != (b[i] & mask)) return false;
  }
  return true;
}

int prefixLength(const std::uint8_t* mask, int bytes) {
  int bits = 0;
  for (int i = 0; i < bytes; ++i) bits += __builtin_popcount(mask[i]);
  return bits;
}

// The address bytes of `a` when it is of `family`, else null.
const std::uint8_t* bytesOf(const sockaddr* a, int family) {
  if (!a || a->sa_family != family) return nullptr;
  if (family == AF_INET)
    return reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in*>(a)->sin_addr);
  return reinterpret_cast<const std::uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr);
}

// Whether ip is the interface address or in its subnet. A netmask of no bits names no subnet
// (it would be the whole Internet), so only the address itself counts then.
bool inInterface(const app::IpAddress& ip, const ifaddrs& ifa) {
  const int family = ip.v4 ? AF_INET : AF_INET6;
  const std::uint8_t* own = bytesOf(ifa.ifa_addr, family);
  if (!own) return false;
  const int size = ip.v4 ? 4 : 16;
  const std::uint8_t* mask = bytesOf(ifa.ifa_netmask, family);
  int bits = mask ? prefixLength(mask, size) : 0;
  if (bits == 0) bits = size * 8;
  return samePrefix(ip.bytes.data(), own, bits);
}

}  // namespace

bool anyOwnNetworkAddress(std::span<const app::IpAddress> addresses) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return true;
  bool own = false;
  for (std::size_t i = 0; i < addresses.size() && !own; ++i) {
    const app::IpAddress ip = unwrapped(addresses[i]);
    for (const ifaddrs* ifa = list; ifa && !own; ifa = ifa->ifa_next) own = inInterface(ip, *ifa);
  }
  ::freeifaddrs(list);
  return own;
}

}  // namespace tavo::encoder
