/*
 * Tests how HttpClient opens connections. It covers a connect hook that sees each resolved address
 * and may refuse it, one connection pool per client, proxy choice from ProxyConfig and from the
 * environment, and the error kinds for refused, TLS and resolve failures. DialLog records every
 * hook call under a mutex, because the test reads the log while clients call the hook.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "internal/platform/http/http_client.h"
#include "internal/platform/http/http_error.h"
#include "internal/platform/http/testing/test_server.h"

namespace tavo::http {
namespace {

using namespace std::chrono_literals;
using test::TestServer;
using Kind = HttpError::Kind;

// Records every address a client tries; refuses those `refuse` says no to.
struct DialLog {
  std::mutex mu;
  std::vector<std::string> seen;
  std::function<bool(const std::string&)> refuse = [](const std::string&) { return false; };

  HttpClient::ConnectHook hook() {
    return [this](const std::string& ip, int port) -> Error {
      std::lock_guard lock(mu);
      seen.push_back(ip + " " + std::to_string(port));
      // The refusal text becomes the request's error message.
      if (refuse(ip)) return Error("不允许连接内网地址 " + ip);
      return {};
    };
  }
  size_t count() {
    std::lock_guard lock(mu);
    return seen.size();
  }
};

// When no ProxyConfig is given, proxy becomes nullopt, so the client connects directly and ignores
// the environment.
HttpClient::Options withHook(DialLog& log, std::optional<ProxyConfig> proxy = std::nullopt) {
  HttpClient::Options o;
  o.proxy = std::move(proxy);
  o.connectHook = log.hook();
  return o;
}

TEST(HttpClientConnectTest, HookRefusalNamesTheAddress) {
  TestServer s;
  std::atomic<int> hits{0};
  s.server.Get("/x", [&](const httplib::Request&, httplib::Response&) { ++hits; });
  s.start();

  DialLog log;
  log.refuse = [](const std::string& ip) { return ip == "127.0.0.1"; };
  HttpClient client(withHook(log));
  // "localhost" must also be refused as 127.0.0.1. This shows the hook is called with the resolved
  // address, after name lookup.
  for (std::string host : {"127.0.0.1", "localhost"}) {
    HttpRequest req;
    req.url = "http://" + host + ":" + std::to_string(s.port()) + "/x?sig=secret";
    auto res = client.send(Context::background(), req);
    ASSERT_FALSE(res.ok()) << host;
    const HttpError* e = res.error().find<HttpError>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, Kind::kConnect);
    // refusedAddress carries the refused IP as a field. The message must not echo the URL or its
    // sig query value.
    EXPECT_EQ(e->refusedAddress, "127.0.0.1");
    EXPECT_EQ(res.error().message(), "不允许连接内网地址 127.0.0.1");
    EXPECT_EQ(res.error().message().find("secret"), std::string::npos);
  }
  EXPECT_EQ(hits, 0);
  std::lock_guard lock(log.mu);
  EXPECT_EQ(log.seen.front(), "127.0.0.1 " + std::to_string(s.port())) << "the hook sees numbers, not names";
}

TEST(HttpClientConnectTest, ClientsNeverShareConnections) {
  TestServer s;
  std::vector<int> ports;
  s.server.Get("/x", [&](const httplib::Request& req, httplib::Response& res) {
    ports.push_back(req.remote_port);
    res.set_content("ok", "text/plain");
  });
  s.start();

  HttpClient plain(test::directOptions());
  DialLog log;
  HttpClient guarded(withHook(log));
  HttpRequest req;
  req.url = s.url("/x");

  ASSERT_TRUE(plain.send(Context::background(), req).ok());
  ASSERT_TRUE(guarded.send(Context::background(), req).ok());
  EXPECT_EQ(log.count(), 1u) << "the guarded client dialled for itself";
  ASSERT_TRUE(guarded.send(Context::background(), req).ok());
  EXPECT_EQ(log.count(), 1u) << "and then reused its own connection";
  // The server records each client's source port. plain and guarded differ, so no connection was
  // shared between them, while the two guarded sends share one port.
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_NE(ports[0], ports[1]);
  EXPECT_EQ(ports[1], ports[2]);
}

TEST(HttpClientConnectTest, ProxyIsUsedExceptForLoopbackAndNeverWhenTurnedOff) {
  TestServer proxy;
  std::mutex mu;
  std::vector<std::string> proxied;
  // The proxy answers every path and records the request target. For a proxied plain-HTTP request,
  // that target is the absolute URL.
  proxy.server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu);
    proxied.push_back(req.target);
    res.set_content("via proxy", "text/plain");
  });
  proxy.start();
  TestServer origin;
  std::atomic<int> direct{0};
  origin.server.Get("/o", [&](const httplib::Request&, httplib::Response& res) {
    ++direct;
    res.set_content("direct", "text/plain");
  });
  origin.start();

  DialLog log;
  HttpClient viaProxy(
      withHook(log, ProxyConfig("127.0.0.1:" + std::to_string(proxy.port()), "", "skip.example")));

  HttpRequest req;
  req.url = "http://video.example/seg.ts?sig=1";
  auto res = viaProxy.send(Context::background(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->body, "via proxy");

  req.url = origin.url("/o");
  res = viaProxy.send(Context::background(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->body, "direct");
  EXPECT_EQ(direct, 1);

  // NO_PROXY: straight to the (unroutable) host, which the hook stops before any traffic.
  log.refuse = [](const std::string& ip) { return ip == "192.0.2.1"; };
  req.url = "http://192.0.2.1:81/x";
  HttpClient::Options noProxyOptions =
      withHook(log, ProxyConfig("127.0.0.1:" + std::to_string(proxy.port()), "", "192.0.2.1"));
  HttpClient noProxy(noProxyOptions);
  res = noProxy.send(Context::background(), req);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().find<HttpError>()->refusedAddress, "192.0.2.1");

  // A client built without proxy rules ignores the environment's.
  setenv("HTTP_PROXY", ("127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
  HttpClient::Options fromEnv;  // reads HTTP_PROXY now
  fromEnv.connectHook = log.hook();
  // The copy keeps the proxy read from the environment until reset clears it. Unsetting the
  // variable afterwards shows that each client keeps what its Options held.
  HttpClient::Options never = fromEnv;
  never.proxy.reset();
  unsetenv("HTTP_PROXY");
  HttpClient envClient(fromEnv);
  HttpClient directClient(never);
  res = envClient.send(Context::background(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->body, "via proxy");
  res = directClient.send(Context::background(), req);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(res.error().find<HttpError>()->refusedAddress, "192.0.2.1");

  std::lock_guard lock(mu);
  // Only two requests reached the proxy, each as an absolute URL. The loopback and NO_PROXY
  // requests never did.
  EXPECT_EQ(proxied,
            (std::vector<std::string>{"http://video.example/seg.ts?sig=1", "http://192.0.2.1:81/x"}));
}

TEST(HttpClientConnectTest, TransportFailuresHaveTheirKinds) {
  TestServer plainHttp;
  plainHttp.server.Get(
      "/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
  plainHttp.start();
  // A port that was just free: nothing listens there.
  int closedPort = 0;
  {
    TestServer gone;
    gone.start();
    closedPort = gone.port();
  }

  HttpClient client(test::directOptions());
  struct Case {
    std::string url;
    Kind kind;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/x?sig=secret", Kind::kConnect},
      {"https://127.0.0.1:" + std::to_string(plainHttp.port()) + "/x?sig=secret", Kind::kTls},
      {"http://no-such-host.invalid/x?sig=secret", Kind::kResolve},
  };
  for (const auto& c : cases) {
    HttpRequest req;
    req.url = c.url;
    auto res = client.send(Context::background(), req);
    ASSERT_FALSE(res.ok()) << c.url;
    const HttpError* e = res.error().find<HttpError>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, c.kind) << c.url << ": " << res.error().message();
    // A transport failure carries libcurl's nonzero code and leaves refusedAddress empty. Its
    // message must start with the kind's default text.
    EXPECT_NE(e->curlCode, 0);
    EXPECT_TRUE(e->refusedAddress.empty());
    EXPECT_EQ(res.error().message().rfind(std::string(HttpError::defaultMessage(c.kind)), 0), 0u)
        << res.error().message();
    EXPECT_EQ(res.error().message().find("secret"), std::string::npos) << res.error().message();
  }
}

}  // namespace
}  // namespace tavo::http
