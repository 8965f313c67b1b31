/*
 * Picks the HTTP or HTTPS proxy for each request URL, or none. The constructor does its parsing
 * once: it adds a scheme to the proxy strings and turns the comma-separated NO_PROXY list into
 * CIDR/IP rules, domain-suffix rules or a match-all flag. proxyFor splits the URL with libcurl's
 * parser and asks useProxy. useProxy checks in this order: localhost and loopback, then the flag,
 * then IP rules, then domain rules. IPv4 addresses are stored in IPv4-mapped IPv6 form, so both
 * families share one 16-byte layout.
 */
#include "internal/platform/http/proxy_config.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "internal/platform/base/ascii.h"

namespace tavo::http {
namespace {

// Go's net.SplitHostPort: "[v6]:port" or "host:port"; false when there is no port part.
bool splitHostPort(std::string_view s, std::string& host, std::string& port) {
  if (!s.empty() && s[0] == '[') {
    auto close = s.find(']');
    if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':') return false;
    host = s.substr(1, close - 1);
    port = s.substr(close + 2);
    return port.find_first_of(":[]") == std::string::npos;
  }
  auto colon = s.rfind(':');
  if (colon == std::string_view::npos) return false;
  // A second colon, as in the bare IPv6 text "::1", means there is no port part. The caller then
  // treats the whole entry as a host.
  if (s.substr(0, colon).find(':') != std::string_view::npos) return false;
  host = s.substr(0, colon);
  port = s.substr(colon + 1);
  return host.find_first_of("[]") == std::string::npos && port.find_first_of("[]") == std::string::npos;
}

std::string withScheme(std::string proxy) {
  if (proxy.empty() || proxy.find("://") != std::string::npos) return proxy;
  return "http://" + proxy;
}

struct UrlParts {
  std::string scheme, host, port;
};

bool urlParts(std::string_view url, UrlParts& out) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return false;
  auto part = [&](CURLUPart which, unsigned flags, std::string& dst) {
    char* v = nullptr;
    if (curl_url_get(u.get(), which, &v, flags) != CURLUE_OK) return false;
    dst = v;
    curl_free(v);
    return true;
  };
  if (!part(CURLUPART_SCHEME, 0, out.scheme) || !part(CURLUPART_HOST, 0, out.host)) return false;
  if (!part(CURLUPART_PORT, CURLU_DEFAULT_PORT, out.port)) out.port.clear();
  out.scheme = toLowerAscii(out.scheme);
  out.host = toLowerAscii(out.host);
  if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
    out.host = out.host.substr(1, out.host.size() - 2);
  return true;
}

}  // namespace

ProxyConfig::ProxyConfig(std::string httpProxy, std::string httpsProxy, std::string noProxy)
    : http_(withScheme(std::string(trimAsciiSpace(httpProxy)))),
      https_(withScheme(std::string(trimAsciiSpace(httpsProxy)))) {
  std::string_view rest = noProxy;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    std::string p = toLowerAscii(trimAsciiSpace(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    if (p.empty()) continue;
    // "*" turns proxying off for every host, and the rest of the list is not parsed.
    if (p == "*") {
      none_proxied_ = true;
      return;
    }
    if (auto slash = p.find('/'); slash != std::string::npos) {
      IpMatch m;
      std::string bits = p.substr(slash + 1);
      if (parseIp(p.substr(0, slash), m.ip) && !bits.empty() && bits.size() <= 3 &&
          bits.find_first_not_of("0123456789") == std::string::npos) {
        m.bits = std::stoi(bits);
        if (m.bits <= (m.ip.v4 ? 32 : 128)) {
          ips_.push_back(m);
          continue;
        }
      }
    }
    std::string host, port;
    if (splitHostPort(p, host, port)) {
      if (host.empty()) continue;
    } else {
      host = p;
      port.clear();
    }
    IpMatch ip;
    // A plain IP entry keeps bits at -1, so it matches only that exact address (and the port, when
    // one was given).
    if (parseIp(host, ip.ip)) {
      ip.port = port;
      ips_.push_back(ip);
      continue;
    }
    // "*.example.com" and ".example.com" both become the suffix ".example.com", which matches only
    // subdomains. A bare "example.com" also gets alsoBare, so it matches itself as well.
    if (host.rfind("*.", 0) == 0) host.erase(0, 1);
    DomainMatch d;
    d.port = port;
    if (host[0] != '.') {
      d.alsoBare = true;
      host = "." + host;
    }
    d.suffix = host;
    domains_.push_back(d);
  }
}

ProxyConfig ProxyConfig::fromEnvironment(const Getenv& getenv) {
  auto get = [&](const char* upper, const char* lowerName) {
    for (const char* name : {upper, lowerName}) {
      // A supplied getenv replaces the process environment. An empty value counts as unset, so the
      // lower-case name is then tried.
      const char* v = getenv ? getenv(name) : std::getenv(name);
      if (v && *v) return std::string(v);
    }
    return std::string();
  };
  return ProxyConfig(get("HTTP_PROXY", "http_proxy"), get("HTTPS_PROXY", "https_proxy"),
                     get("NO_PROXY", "no_proxy"));
}

std::string ProxyConfig::proxyFor(std::string_view url) const {
  UrlParts parts;
  if (!urlParts(url, parts)) return {};
  const std::string& proxy = parts.scheme == "https"  ? https_
                             : parts.scheme == "http" ? http_
                                                      : std::string();
  if (proxy.empty() || !useProxy(parts.host, parts.port)) return {};
  return proxy;
}

bool ProxyConfig::useProxy(const std::string& host, const std::string& port) const {
  if (host.empty()) return true;
  if (host == "localhost") return false;
  Ip ip;
  bool isIp = parseIp(host, ip);
  if (isIp) {
    // An IPv4 address sits in bytes 12 to 15, so any 127.x.x.x is caught by byte 12. IPv6 loopback
    // is ::1: fifteen zero bytes followed by 1.
    bool loopback = ip.v4
                        ? ip.bytes[12] == 127
                        : std::all_of(ip.bytes.begin(), ip.bytes.end() - 1, [](auto b) { return b == 0; }) &&
                              ip.bytes[15] == 1;
    if (loopback) return false;
  }
  if (none_proxied_) return false;
  if (isIp) {
    for (const auto& m : ips_) {
      if (m.ip.v4 != ip.v4) continue;
      if (m.bits >= 0 ? inPrefix(ip, m.ip, m.bits)
                      : m.ip.bytes == ip.bytes && (m.port.empty() || m.port == port))
        return false;
    }
  }
  for (const auto& d : domains_) {
    bool suffix = host.size() >= d.suffix.size() &&
                  host.compare(host.size() - d.suffix.size(), d.suffix.size(), d.suffix) == 0;
    // With suffix ".example.com" and alsoBare, "a.example.com" matches by suffix and "example.com"
    // matches bare, while "badexample.com" matches neither.
    if ((suffix || (d.alsoBare && host == d.suffix.substr(1))) && (d.port.empty() || d.port == port))
      return false;
  }
  return true;
}

bool ProxyConfig::parseIp(std::string_view text, Ip& out) {
  std::string s(text);
  out = Ip{};
  // IPv4 goes into the last four bytes, and bytes 10 and 11 get the ::ffff: marker of a mapped
  // address.
  if (inet_pton(AF_INET, s.c_str(), out.bytes.data() + 12) == 1) {
    out.bytes[10] = out.bytes[11] = 0xff;
    out.v4 = true;
    return true;
  }
  if (inet_pton(AF_INET6, s.c_str(), out.bytes.data()) != 1) return false;
  static const std::uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  out.v4 = std::equal(mapped, mapped + 12, out.bytes.begin());
  return true;
}

bool ProxyConfig::inPrefix(const Ip& ip, const Ip& net, int bits) {
  // An IPv4 prefix is widened by the 96 bits of the mapped prefix, so /8 becomes /104. A partial
  // final byte is masked: 3 leftover bits give mask 0xe0.
  if (net.v4) bits += 96;
  for (int i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
    std::uint8_t mask = bits >= 8 ? 0xff : std::uint8_t(0xff << (8 - bits));
    if ((ip.bytes[i] & mask) != (net.bytes[i] & mask)) return false;
  }
  return true;
}

}  // namespace tavo::http
