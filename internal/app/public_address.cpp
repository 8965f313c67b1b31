/*
 * Decides whether an IP address lies in public space and applies that test to dial addresses and
 * host names. IsPublicIP checks IPv4 against a table of refused blocks and IPv6 against prefix
 * checks, sending IPv4-mapped and NAT64 addresses to the IPv4 table. publicDialControl splits the
 * address, parses the host strictly and refuses anything that is not a public numeric address.
 */
#include "internal/app/public_address.h"

#include "internal/platform/base/ascii.h"

namespace tavo::app {
namespace {

// Compares whole bytes while at least 8 bits remain, then only the top bits of the last byte. For
// fd12::1 against fc00::/7 the mask is 0xFE, and 0xFD & 0xFE gives 0xFC, so it matches.
bool inPrefix(const IpAddress& ip, const std::array<std::uint8_t, 16>& net, int bits) {
  for (int i = 0; bits > 0; ++i, bits -= 8) {
    std::uint8_t mask = bits >= 8 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - bits));
    if ((ip.bytes[i] & mask) != (net[i] & mask)) return false;
  }
  return true;
}

bool publicV4(const std::uint8_t* b) {
  std::uint32_t a = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
  struct Block {
    std::uint32_t net;
    int bits;
  };
  static constexpr Block refused[] = {
      {0x00000000, 32},                                      // unspecified
      {0xFFFFFFFF, 32},                                      // limited broadcast
      {0x7F000000, 8},                                       // loopback
      {0x0A000000, 8},  {0xAC100000, 12}, {0xC0A80000, 16},  // private
      {0xA9FE0000, 16},                                      // link-local
      {0xE0000000, 4},                                       // multicast
      {0x64400000, 10},                                      // shared address space
      {0xC6120000, 15},                                      // benchmarking
  };
  for (const Block& blk : refused) {
    std::uint32_t mask = blk.bits == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> blk.bits);
    if ((a & mask) == blk.net) return false;
  }
  return true;
}

Error badAddress(std::string_view address, std::string_view why) {
  return Error("地址 " + std::string(address) + " 格式不对：" + std::string(why));
}

}  // namespace

bool IsPublicIP(const IpAddress& ip) {
  if (ip.v4) return publicV4(ip.bytes.data());
  static constexpr std::array<std::uint8_t, 16> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  static constexpr std::array<std::uint8_t, 16> nat64{0x00, 0x64, 0xFF, 0x9B};
  // In both 96-bit prefixes the last four bytes hold the embedded IPv4 address.
  if (inPrefix(ip, mapped, 96) || inPrefix(ip, nat64, 96)) return publicV4(ip.bytes.data() + 12);

  static constexpr std::array<std::uint8_t, 16> unspecified{};
  static constexpr std::array<std::uint8_t, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static constexpr std::array<std::uint8_t, 16> unique{0xFC};
  static constexpr std::array<std::uint8_t, 16> linkLocal{0xFE, 0x80};
  static constexpr std::array<std::uint8_t, 16> multicast{0xFF};
  return !inPrefix(ip, unspecified, 128) && !inPrefix(ip, loopback, 128) && !inPrefix(ip, unique, 7) &&
         !inPrefix(ip, linkLocal, 10) && !inPrefix(ip, multicast, 8);
}

// The last colon separates the port, which is returned as written and not parsed. In "[v6]:port"
// that colon must follow the first "]" directly, so "[::1]x:80" fails. An unbracketed host that
// contains a colon is refused.
Error splitHostPort(std::string_view address, std::string& host, std::string& port) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return badAddress(address, "缺少端口");
  std::size_t j = 0, k = 0;
  if (!address.empty() && address[0] == '[') {
    std::size_t end = address.find(']');
    if (end == std::string_view::npos) return badAddress(address, "缺少 ]");
    if (end + 1 == address.size()) return badAddress(address, "缺少端口");
    if (end + 1 != colon) return badAddress(address, address[end + 1] == ':' ? "冒号太多" : "缺少端口");
    host = std::string(address.substr(1, end - 1));
    j = 1;
    k = end + 1;
  } else {
    host = std::string(address.substr(0, colon));
    if (host.find(':') != std::string::npos) return badAddress(address, "冒号太多");
  }
  // Any other bracket is refused; j and k skip past the pair already accepted.
  if (address.substr(j).find('[') != std::string_view::npos) return badAddress(address, "多余的 [");
  if (address.substr(k).find(']') != std::string_view::npos) return badAddress(address, "多余的 ]");
  port = std::string(address.substr(colon + 1));
  return {};
}

Error publicDialControl(std::string_view, std::string_view address) {
  std::string host, port;
  if (Error e = splitHostPort(address, host, port)) return e;
  auto ip = IpAddress::parse(host);
  // Only numeric literals can pass, so a name such as a.example is refused. The network argument
  // is not used.
  if (ip && IsPublicIP(*ip)) return {};
  return Error("不允许连接内网地址 " + host);
}

bool isLocalHostName(std::string_view host) {
  const std::string h = toLowerAscii(host);
  return h == "localhost" || h.ends_with(".local") || h.ends_with(".internal") || h.ends_with(".lan");
}

}  // namespace tavo::app
