/*
 * Tests ProxyConfig, built from HTTP proxy, HTTPS proxy and no-proxy text either directly or
 * through fromEnvironment with a getenv-like lookup, and its proxyFor, which gives the proxy URL
 * for a request URL or "" to go direct.
 */
#include "internal/platform/http/proxy_config.h"

#include <gtest/gtest.h>

#include <map>

namespace tavo::http {
namespace {

TEST(ProxyConfigTest, ChoosesLikeGoAndNeverProxiesLoopback) {
  struct Case {
    std::string noProxy;
    std::string url;
    std::string want;  // "" = direct
  };
  const std::string hp = "http://hp:3128";
  const std::string sp = "http://sp:3129";
  // NO_PROXY entries are split on commas, trimmed and matched without regard to case. An entry
  // with a port matches only that port, with 80 and 443 standing for URLs that give none. CIDR
  // entries also match IPv4-mapped IPv6 hosts, ::/0 does not cover an IPv4 host, and an entry that
  // is only a port matches nothing.
  const Case cases[] = {
      {"", "http://example.com/x", hp},
      {"", "https://example.com/x", sp},
      {"", "HTTP://Example.COM/x", hp},
      // loopback and localhost go direct whatever NO_PROXY says
      {"", "http://127.0.0.1:8080/", ""},
      {"", "http://127.9.8.7/", ""},
      {"", "https://[::1]:8443/", ""},
      {"", "http://[::ffff:127.0.0.1]/", ""},
      {"", "http://localhost:9000/", ""},
      {"", "http://LOCALHOST/", ""},
      {"", "http://localhost.example.com/", hp},
      {"", "http://128.0.0.1/", hp},
      // a plain domain covers itself and its subdomains, not look-alikes
      {"example.com", "http://example.com/", ""},
      {"example.com", "https://cdn.example.com/", ""},
      {"example.com", "http://notexample.com/", hp},
      {" Example.COM , other.org", "http://a.other.org/", ""},
      // a leading dot or "*." covers subdomains only
      {".example.com", "http://example.com/", hp},
      {".example.com", "http://a.example.com/", ""},
      {"*.example.com", "http://example.com/", hp},
      {"*.example.com", "http://a.b.example.com/", ""},
      {"*", "http://anything.example/", ""},
      {"a.org,*", "https://b.org/", ""},
      // ports: the default port of the scheme counts
      {"example.com:8080", "http://example.com:8080/", ""},
      {"example.com:8080", "http://example.com/", hp},
      {"example.com:80", "http://example.com/", ""},
      {"example.com:443", "https://example.com/", ""},
      // addresses and networks
      {"192.168.1.10", "http://192.168.1.10:81/", ""},
      {"192.168.1.10", "http://192.168.1.11/", hp},
      {"192.168.1.10:81", "http://192.168.1.10/", hp},
      {"10.0.0.0/8", "http://10.20.30.40/", ""},
      {"10.0.0.0/8", "http://11.0.0.1/", hp},
      {"10.0.0.0/8", "http://[::ffff:10.1.1.1]/", ""},
      {"2001:db8::/32", "http://[2001:db8::5]/", ""},
      {"2001:db8::/32", "http://[2001:db9::5]/", hp},
      {"[2001:db8::1]:8080", "http://[2001:db8::1]:8080/", ""},
      {"::/0", "http://1.2.3.4/", hp},
      {":8080", "http://example.com:8080/", hp},
  };
  for (const auto& c : cases) {
    ProxyConfig config("hp:3128", "http://sp:3129", c.noProxy);
    EXPECT_EQ(config.proxyFor(c.url), c.want) << "NO_PROXY=" << c.noProxy << " url=" << c.url;
  }
}

// Only the variable for the URL's scheme counts: an HTTPS proxy does not serve http URLs or the
// reverse. A socks5 proxy keeps its scheme, a default ProxyConfig goes direct, and a URL that does
// not parse gets no proxy.
TEST(ProxyConfigTest, SchemeDecidesWhichVariableCounts) {
  EXPECT_EQ(ProxyConfig("", "http://sp:1", "").proxyFor("http://example.com/"), "");
  EXPECT_EQ(ProxyConfig("http://hp:1", "", "").proxyFor("https://example.com/"), "");
  EXPECT_EQ(ProxyConfig("socks5://s:1080", "", "").proxyFor("http://example.com/"), "socks5://s:1080");
  EXPECT_EQ(ProxyConfig().proxyFor("http://example.com/"), "");
  EXPECT_EQ(ProxyConfig("http://hp:1", "", "").proxyFor("not a url"), "");
}

// An upper-case name wins when set and non-empty, so an empty HTTP_PROXY falls back to http_proxy;
// NO_PROXY likewise wins over no_proxy, and ALL_PROXY is not read.
TEST(ProxyConfigTest, ReadsUpperCaseBeforeLowerCase) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string url;
    std::string want;
  };
  const Case cases[] = {
      {{{"http_proxy", "lower:1"}}, "http://example.com/", "http://lower:1"},
      {{{"HTTP_PROXY", "upper:1"}, {"http_proxy", "lower:1"}}, "http://example.com/", "http://upper:1"},
      {{{"HTTP_PROXY", ""}, {"http_proxy", "lower:1"}}, "http://example.com/", "http://lower:1"},
      {{{"https_proxy", "s:1"}}, "https://example.com/", "http://s:1"},
      {{{"HTTPS_PROXY", "S:2"}, {"https_proxy", "s:1"}}, "https://example.com/", "http://S:2"},
      {{{"HTTP_PROXY", "p:1"}, {"no_proxy", "example.com"}}, "http://example.com/", ""},
      {{{"HTTP_PROXY", "p:1"}, {"NO_PROXY", "other.com"}, {"no_proxy", "example.com"}},
       "http://example.com/",
       "http://p:1"},
      {{{"ALL_PROXY", "p:1"}}, "http://example.com/", ""},
  };
  for (const auto& c : cases) {
    // Names absent from the case's map give nullptr, as getenv does for an unset variable.
    auto getenv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(ProxyConfig::fromEnvironment(getenv).proxyFor(c.url), c.want) << c.url;
  }
}

}  // namespace
}  // namespace tavo::http
