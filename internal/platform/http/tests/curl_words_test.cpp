/*
 * Tests curlWordsInChinese, which turns libcurl error text into Chinese phrases. It is checked
 * first against a table of libcurl messages. It is then checked through real failed requests,
 * whose error message joins the error kind's prefix with the translated phrase.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "internal/platform/http/detail/curl_words.h"
#include "internal/platform/http/http_client.h"
#include "internal/platform/http/testing/test_server.h"

namespace tavo::http {
namespace {

using namespace std::chrono_literals;
using detail::curlWordsInChinese;

TEST(CurlWordsTest, ShapesLibcurlWritesBecomeChineseWithTheirFacts) {
  // Each case pairs a libcurl message with the expected result. Known shapes keep their host, port
  // and numbers. Phrases the kind's text already says map to empty text. Unknown text passes
  // through unchanged.
  const struct {
    const char* english;
    const char* chinese;
  } cases[] = {
      {"Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server",
       "127.0.0.1 端口 1 连不上"},
      {"Failed to connect to cdn.example port 443 after 75003 ms: Connection refused",
       "cdn.example 端口 443 拒绝连接"},
      {"Failed to connect to 10.0.0.9 port 80 after 3 ms: Host is down",
       "10.0.0.9 端口 80 连不上（Host is down）"},
      {"Could not resolve host: nonexistent.invalid", "找不到主机 nonexistent.invalid"},
      {"Operation timed out after 1002 milliseconds with 0 bytes received",
       "1002 毫秒内没有完成，收到 0 字节"},
      {"Operation timed out after 30000 milliseconds with 512 out of 4096 bytes received",
       "30000 毫秒内没有完成，收到 512 / 4096 字节"},
      {"Connection timed out after 10001 milliseconds", "10001 毫秒内没有连上"},
      {"Empty reply from server", "服务器什么也没有回"},
      {"transfer closed with 97 bytes remaining to read", "连接提前关闭，还差 97 字节"},
      {"Recv failure: Connection reset by peer", "接收时连接被对方重置"},
      {"Maximum (10) redirects followed", "跳转超过 10 次"},
      {"SSL certificate problem: self-signed certificate", "证书有问题（self-signed certificate）"},
      // Said by the kind's own text already.
      {"Couldn't connect to server", ""},
      {"Timeout was reached\n", ""},
      // Not a known shape: kept, so the cause is not lost.
      {"Unsupported proxy syntax in 'x'", "Unsupported proxy syntax in 'x'"},
      {"Failed to connect to host", "Failed to connect to host"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(curlWordsInChinese(c.english), c.chinese) << c.english;
}

// A port on loopback that nothing listens on.
int closedPort() {
  // Binding to port 0 lets the kernel pick a free port. Reading it back and closing the socket
  // leaves a port that nothing listens on for now.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

TEST(CurlWordsTest, RealFailuresReadInChinese) {
  test::TestServer s;
  s.server.Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
    s.waitForRelease();
    res.set_content("late", "text/plain");
  });
  s.start();
  HttpClient client(test::directOptions());

  HttpRequest refused;
  const int port = closedPort();
  refused.url = "http://127.0.0.1:" + std::to_string(port) + "/x";
  auto res = client.send(Context::background(), refused);
  ASSERT_FALSE(res.ok());
  // A refused connection gives the connect kind's prefix followed by the translated host-and-port
  // phrase.
  EXPECT_EQ(res.error().message(), "无法连接服务器：127.0.0.1 端口 " + std::to_string(port) + " 连不上");

  HttpRequest slow;
  slow.url = s.url("/hold");
  // The handler holds its reply until release, so the 300 ms whole-request timeout fires first.
  // Release comes after send, so the server thread can finish.
  slow.timeout = 300ms;
  res = client.send(Context::background(), slow);
  s.release();
  ASSERT_FALSE(res.ok());
  const std::string message = res.error().message();
  // Only the prefix and the phrase are checked, because the elapsed milliseconds change from run
  // to run.
  EXPECT_TRUE(message.starts_with("请求超时：")) << message;
  EXPECT_NE(message.find("毫秒内没有完成"), std::string::npos) << message;
}

}  // namespace
}  // namespace tavo::http
