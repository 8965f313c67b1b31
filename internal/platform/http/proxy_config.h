#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::http {

// Proxy choice made the way Go's HTTP_PROXY/HTTPS_PROXY/NO_PROXY rules make it; loopback is never proxied.
class ProxyConfig {
 public:
  using Getenv = std::function<const char*(const char*)>;

  // No proxy for anything.
  ProxyConfig() = default;
  ProxyConfig(std::string httpProxy, std::string httpsProxy, std::string noProxy);
  // Reads HTTP_PROXY/http_proxy, HTTPS_PROXY/https_proxy, NO_PROXY/no_proxy (upper case first).
  static ProxyConfig fromEnvironment(const Getenv& getenv = nullptr);

  // The proxy URL for a request URL, or an empty text to connect directly.
  std::string proxyFor(std::string_view url) const;

 private:
  struct Ip {
    std::array<std::uint8_t, 16> bytes{};
    bool v4 = false;
  };
  struct IpMatch {
    Ip ip;
    int bits = -1;  // -1: the whole address (with `port` when set), else a CIDR prefix
    std::string port;
  };
  struct DomainMatch {
    std::string suffix;  // with a leading dot
    bool alsoBare = false;
    std::string port;
  };

  static bool parseIp(std::string_view text, Ip& out);
  static bool inPrefix(const Ip& ip, const Ip& net, int bits);
  bool useProxy(const std::string& host, const std::string& port) const;

  std::string http_;
  std::string https_;
  bool none_proxied_ = false;
  std::vector<IpMatch> ips_;
  std::vector<DomainMatch> domains_;
};

}  // namespace tavo::http
