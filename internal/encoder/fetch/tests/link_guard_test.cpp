/*
 * Checks that links to non-public addresses are refused at every layer: the text check of a URL,
 * the public link client's connection hook, the fetch entry point and the filtering proxy. The
 * plain client and a proxy with an allow-all filter still reach the same loopback site. Each
 * refusal test ends by checking that the site counted no requests, so the refusal happened before
 * anything was sent.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "internal/app/task_url.h"
#include "internal/encoder/fetch/check_public_url.h"
#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/filtering_proxy.h"
#include "internal/encoder/fetch/link_client.h"
#include "internal/encoder/fetch/tests/media_site.h"
#include "internal/encoder/fetch/tests/proxy_exchange.h"

namespace tavo::encoder {
namespace {

using test::ask;

using test::RawConn;
using test::RawHttpServer;
using test::RawRequest;

TEST(LinkClientTest, RedirectLimitsOfBothClients) {
  // /r/N redirects to /r/N-1 down to /r/0, which answers "done"; any other path, such as
  // /elsewhere, redirects to the ftp URL given here.
  RawHttpServer server(test::redirectChain("ftp://a.example/x"));
  // The public client's redirect policy, without its address hook so it can run on loopback.
  auto publicPolicy = LinkClient::publicOptions();
  // Clearing the hook lets this client reach loopback, so only the redirect policy is tested.
  publicPolicy.http.connectHook = nullptr;
  LinkClient pub(publicPolicy);
  LinkClient plain(LinkClient::plainOptions());

  // /r/7 takes seven redirects to reach /r/0 and succeeds, while /r/8 needs eight and fails, so
  // the public client follows seven at most; the result's url is the last one reached.
  auto seven = pub.get(Context::background(), {.url = server.url("/r/7")});
  ASSERT_TRUE(seven.ok()) << seven.error().message();
  EXPECT_EQ(seven->response.body, "done");
  EXPECT_EQ(seven->url, server.url("/r/0"));
  auto eight = pub.get(Context::background(), {.url = server.url("/r/8")});
  ASSERT_FALSE(eight.ok());
  EXPECT_EQ(eight.error().message(), "跳转太多");
  // /elsewhere answers with a Location on the ftp scheme, which the public client refuses to
  // follow.
  auto ftp = pub.get(Context::background(), {.url = server.url("/elsewhere")});
  ASSERT_FALSE(ftp.ok());
  EXPECT_EQ(ftp.error().message(), "不允许跳转到这种地址");

  // The plain client's limit traced the same way is ten: /r/10 passes and /r/11 fails.
  EXPECT_TRUE(plain.get(Context::background(), {.url = server.url("/r/10")}).ok());
  EXPECT_FALSE(plain.get(Context::background(), {.url = server.url("/r/11")}).ok());
}

TEST(LinkClientTest, PublicClientRefusesEveryNonPublicConnection) {
  test::MediaSite site;
  auto direct = LinkClient::publicClient().get(Context::background(), {.url = site.url("/clip.mp4")});
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(direct.error().message(), "不允许连接内网地址 127.0.0.1");
  // A name that resolves to loopback passes the text rules but not the connection.
  if (std::string name = test::loopbackName(); !name.empty()) {
    std::string named = "http://" + name + ":" + site.origin().substr(17) + "/clip.mp4";
    EXPECT_TRUE(app::CleanTaskURL(named).ok());
    EXPECT_EQ(CheckPublicURL(Context::background(), named).message(), "这个域名指向内网地址，不能下载");
    auto byName = LinkClient::publicClient().get(Context::background(), {.url = named});
    ASSERT_FALSE(byName.ok());
    EXPECT_EQ(byName.error().message(), "不允许连接内网地址 127.0.0.1");
  }
  // Zero requests shows that each refusal came before any bytes reached the site.
  EXPECT_EQ(site.requests(), 0);

  EXPECT_TRUE(LinkClient::plainClient().get(Context::background(), {.url = site.url("/clip.mp4")}).ok());
}

TEST(CheckPublicURLTest, NamesAndLiterals) {
  auto ctx = Context::background();
  EXPECT_EQ(CheckPublicURL(ctx, "http://localhost:8080/x").message(), "不能下载内网地址的视频");
  EXPECT_EQ(CheckPublicURL(ctx, "http://127.0.0.1/x").message(), "不能下载内网地址的视频");
  EXPECT_EQ(CheckPublicURL(ctx, "http://192.168.1.2/x").message(), "不能下载内网地址的视频");
  EXPECT_EQ(CheckPublicURL(ctx, "http://user@a.example/x").message(), "链接里不能带账号密码");
  // A null result means no error, so public literals, including a bracketed IPv6 with a port,
  // pass.
  EXPECT_FALSE(CheckPublicURL(ctx, "http://8.8.8.8/x"));
  EXPECT_FALSE(CheckPublicURL(ctx, "http://[2001:db8::1]:8080/x"));
}

class PublicFetchTest : public test::FetchTest {};

TEST_F(PublicFetchTest, LoopbackLinkIsRefused) {
  test::MediaSite site;
  // "@" is expanded by MediaSite to the site's origin, so the page links to a loopback video.
  site.page("/page", R"(<video src="@/clip.mp4">)");
  for (const char* path : {"/clip.mp4", "/page"}) {
    auto r = Fetch(Context::background(), publicOptions(site.url(path)));
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().message(), "打开链接失败: 不允许连接内网地址 127.0.0.1") << path;
  }
  EXPECT_EQ(site.requests(), 0);
}

TEST(FilteringProxyTest, ForwardsAllowedAndRefusesTheRest) {
  test::MediaSite site;
  site.page("/hello", "hi there", "text/plain");
  std::string hostPort = site.origin().substr(7);

  // Started without a filter, the proxy answers 403 for the loopback targets here.
  auto refusing = FilteringProxy::start();
  ASSERT_TRUE(refusing.ok());
  for (const std::string& req :
       {"GET " + site.url("/hello") + " HTTP/1.1\r\nHost: " + hostPort + "\r\n\r\n",
        "CONNECT " + hostPort + " HTTP/1.1\r\n\r\n",
        "GET http://" + test::loopbackName() + ":" + hostPort.substr(10) + "/hello HTTP/1.1\r\n\r\n"}) {
    if (req.find("http://:") != std::string::npos) continue;
    std::string got = ask((*refusing)->url(), req);
    EXPECT_TRUE(got.starts_with("HTTP/1.1 403")) << got;
    EXPECT_NE(got.find("不允许连接内网地址 "), std::string::npos) << got;
  }
  // A relative target names no host to relay to, so the answer is 400.
  EXPECT_TRUE(ask((*refusing)->url(), "GET /relative HTTP/1.1\r\n\r\n").starts_with("HTTP/1.1 400"));
  EXPECT_EQ(site.requests(), 0);

  auto open = FilteringProxy::start([](const std::vector<app::IpAddress>&) { return true; });
  ASSERT_TRUE(open.ok());
  std::string plain = ask((*open)->url(), "GET " + site.url("/hello") + " HTTP/1.1\r\nHost: " + hostPort +
                                              "\r\nProxy-Connection: keep-alive\r\n\r\n");
  EXPECT_TRUE(plain.starts_with("HTTP/1.1 200")) << plain;
  EXPECT_TRUE(plain.ends_with("hi there")) << plain;
  // The second argument is sent after the CONNECT reply, so the answer holds the tunnel's status
  // line followed by the site's own reply.
  std::string tunnel =
      ask((*open)->url(), "CONNECT " + hostPort + " HTTP/1.1\r\nHost: " + hostPort + "\r\n\r\n",
          "GET /hello HTTP/1.1\r\nHost: " + hostPort + "\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(tunnel.starts_with("HTTP/1.1 200 Connection established")) << tunnel;
  EXPECT_TRUE(tunnel.ends_with("hi there")) << tunnel;
}

}  // namespace
}  // namespace tavo::encoder
