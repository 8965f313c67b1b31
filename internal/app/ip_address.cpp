/*
 * Converts address text to and from IpAddress with the system inet_pton and inet_ntop.
 */
#include "internal/app/ip_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace tavo::app {

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
  IpAddress ip;
  std::string s(text);
  if (s.find(':') == std::string::npos) {
    if (inet_pton(AF_INET, s.c_str(), ip.bytes.data()) != 1) return std::nullopt;
    ip.v4 = true;
    return ip;
  }
  // The zone is cut off before parsing because inet_pton does not take it. A bare trailing "%" is
  // refused.
  if (std::size_t pct = s.find('%'); pct != std::string::npos) {
    ip.zone = s.substr(pct + 1);
    if (ip.zone.empty()) return std::nullopt;
    s.resize(pct);
  }
  if (inet_pton(AF_INET6, s.c_str(), ip.bytes.data()) != 1) return std::nullopt;
  return ip;
}

std::string IpAddress::text() const {
  char buf[INET6_ADDRSTRLEN] = {};
  inet_ntop(v4 ? AF_INET : AF_INET6, bytes.data(), buf, sizeof buf);
  std::string out = buf;
  if (!zone.empty()) out += "%" + zone;
  return out;
}

}  // namespace tavo::app
