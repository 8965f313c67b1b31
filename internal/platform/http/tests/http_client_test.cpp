/*
 * Drives HttpClient::send against a local httplib server from test::TestServer: each test
 * registers handlers that record what arrived, calls start, sends HttpRequest values with a
 * background Context, then compares the returned status, body and headers with what the handlers
 * saw. Handlers write on server threads, so shared values are atomics, guarded by a mutex, or read
 * only after send returns. Refusal tests check the HttpError kind through kindOf and count handler
 * hits to show that nothing reached the server.
 */
#include "internal/platform/http/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>

#include "internal/platform/http/http_error.h"
#include "internal/platform/http/testing/test_server.h"

namespace tavo::http {
namespace {

using test::directOptions;
using test::kindOf;
using test::TestServer;

// Reply header lookup ignores case, both Set-Cookie values survive in order, and the spaces around
// X-Reply's value are trimmed. hadUserAgent starts true, so the last check passes only if the
// handler ran and found no User-Agent.
TEST(HttpClientTest, StatusBodyAndHeadersBothWays) {
  TestServer s;
  std::string seenTest;
  size_t seenMulti = 0;
  bool hadUserAgent = true;
  s.server.Get("/hello", [&](const httplib::Request& req, httplib::Response& res) {
    seenTest = req.get_header_value("X-Test");
    seenMulti = req.get_header_value_count("X-Multi");
    hadUserAgent = req.has_header("User-Agent");
    res.status = 201;
    res.set_header("Set-Cookie", "a=1");
    res.set_header("Set-Cookie", "b=2");
    res.set_header("X-Reply", "  padded  ");
    res.set_content("你好", "text/plain; charset=utf-8");
  });
  s.start();

  HttpClient client(directOptions());
  HttpRequest req;
  req.url = s.url("/hello");
  // Two adds of X-Multi must reach the server as two header lines, which the handler counts as 2.
  req.headers.add("X-Test", "value with spaces");
  req.headers.add("X-Multi", "1");
  req.headers.add("X-Multi", "2");
  auto res = client.send(Context::background(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();

  EXPECT_EQ(res->status, 201);
  EXPECT_EQ(res->body, "你好");
  EXPECT_FALSE(res->truncated);
  EXPECT_EQ(res->headers.get("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(res->headers.values("SET-COOKIE"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(res->headers.get("x-reply"), "padded");
  EXPECT_EQ(seenTest, "value with spaces");
  EXPECT_EQ(seenMulti, 2u);
  EXPECT_FALSE(hadUserAgent) << "no User-Agent unless the caller sets one";
}

TEST(HttpClientTest, MethodsAndBodiesGoOutAsGiven) {
  // hasContentType tells an absent Content-Type from an empty one, since get_header_value returns
  // "" for both.
  struct Seen {
    std::string method, body, contentLength, contentType;
    bool hasContentType = false;
  };
  TestServer s;
  std::mutex mu;
  Seen seen;
  auto record = [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu);
    seen = {req.method, req.body, req.get_header_value("Content-Length"),
            req.get_header_value("Content-Type"), req.has_header("Content-Type")};
    res.set_content("ok", "text/plain");
  };
  // httplib routes by method, so each method under test needs its own route to the shared record
  // handler.
  s.server.Get("/m", record).Post("/m", record).Put("/m", record).Patch("/m", record).Delete("/m", record);
  s.server.Options("/m", record);
  s.start();

  // wantLength is the Content-Length the server sees: the body size when one is set, "0" for a
  // POST or PUT without a body, and "" (no header at all) for DELETE, GET and OPTIONS without one.
  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::string contentType;
    std::string wantLength;
  };
  const Case cases[] = {
      {"POST", std::string(R"({"a":1})"), "application/json", "7"},
      {"POST", std::string("abc"), "", "3"},  // no form type slipped in
      {"POST", std::nullopt, "", "0"},        // abort-style call without a body
      {"PUT", std::string("segment"), "video/mp2t", "7"},
      {"PUT", std::nullopt, "", "0"},
      {"PATCH", std::string("x"), "", "1"},
      {"DELETE", std::nullopt, "", ""},
      {"GET", std::nullopt, "", ""},
      {"OPTIONS", std::nullopt, "", ""},
  };
  HttpClient client(directOptions());
  for (const auto& c : cases) {
    HttpRequest req;
    req.method = c.method;
    req.url = s.url("/m");
    if (c.body) req.body = RequestBody::fromString(*c.body);
    // Rows with an empty contentType add no header, so they check that the client supplies no
    // Content-Type of its own.
    if (!c.contentType.empty()) req.headers.add("Content-Type", c.contentType);
    auto res = client.send(Context::background(), req);
    ASSERT_TRUE(res.ok()) << c.method << ": " << res.error().message();
    // Taking mu here orders this read after the handler's write for the same request.
    std::lock_guard lock(mu);
    EXPECT_EQ(res->status, 200) << c.method;
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body.value_or(""));
    EXPECT_EQ(seen.contentLength, c.wantLength) << c.method;
    EXPECT_EQ(seen.hasContentType, !c.contentType.empty()) << c.method << " got " << seen.contentType;
    EXPECT_EQ(seen.contentType, c.contentType);
  }

  // HEAD is checked apart from the table: only status 200 and an empty body are expected, and seen
  // is not compared.
  HttpRequest head;
  head.method = "HEAD";
  head.url = s.url("/m");
  auto res = client.send(Context::background(), head);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "");
}

// The caller's Content-Length of 999 and Host of elsewhere.example must not reach the server: it
// sees a single Content-Length of 5, the body's size, and a Host built from the URL's address and
// port.
TEST(HttpClientTest, CallerLengthAndHostCannotContradictTheRequest) {
  TestServer s;
  std::string length, host;
  size_t lengthCount = 0;
  s.server.Put("/u", [&](const httplib::Request& req, httplib::Response&) {
    length = req.get_header_value("Content-Length");
    lengthCount = req.get_header_value_count("Content-Length");
    host = req.get_header_value("Host");
  });
  s.start();

  HttpClient client(directOptions());
  HttpRequest req;
  req.method = "PUT";
  req.url = s.url("/u");
  req.headers.add("Content-Length", "999");
  req.headers.add("Host", "elsewhere.example");
  req.body = RequestBody::fromString("12345");
  auto res = client.send(Context::background(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(length, "5");
  EXPECT_EQ(lengthCount, 1u);
  EXPECT_EQ(host, "127.0.0.1:" + std::to_string(s.port()));
}

// A 302 to GET and a 307 to POST both come back as the final reply with their Location, and
// targetHits staying 0 shows /to was never requested.
TEST(HttpClientTest, RedirectComesBackUnfollowed) {
  TestServer s;
  std::atomic<int> targetHits{0};
  s.server.Get("/from", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/to", 302);
    res.set_content("moved", "text/plain");
  });
  s.server.Post("/from",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/to", 307); });
  s.server.Get("/to", [&](const httplib::Request&, httplib::Response&) { ++targetHits; });
  s.server.Post("/to", [&](const httplib::Request&, httplib::Response&) { ++targetHits; });
  s.start();

  HttpClient client(directOptions());
  for (std::string method : {"GET", "POST"}) {
    HttpRequest req;
    req.method = method;
    req.url = s.url("/from");
    req.headers.add("X-API-Key", "secret");
    auto res = client.send(Context::background(), req);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->status, method == "GET" ? 302 : 307);
    EXPECT_EQ(res->headers.get("Location"), "/to");
  }
  EXPECT_EQ(targetHits, 0);
}

// Header names that are empty or hold a space, values holding CR, LF or NUL, and methods that are
// empty or hold CR, LF or a space must all fail with kBadRequest; hits staying 0 shows none of
// them was sent.
TEST(HttpClientTest, RefusedHeadersAndMethodsAreNeverSent) {
  TestServer s;
  std::atomic<int> hits{0};
  s.server.Get("/h", [&](const httplib::Request&, httplib::Response&) { ++hits; });
  s.start();

  HttpClient client(directOptions());
  const std::pair<std::string, std::string> headers[] = {
      {"X-Amz-Date", "20240101\r\nX-Injected: 1"},
      {"User-Agent", "agent\n"},
      {"Referer", std::string("http://a/\0b", 11)},
      {"Bad Name", "v"},
      {"", "v"},
  };
  for (const auto& [name, value] : headers) {
    HttpRequest req;
    req.url = s.url("/h");
    req.headers.add(name, value);
    auto res = client.send(Context::background(), req);
    ASSERT_FALSE(res.ok()) << name;
    EXPECT_EQ(kindOf(res.error()), HttpError::Kind::kBadRequest);
  }
  for (std::string method : {"GET /x HTTP/1.1\r\n", "", "GE T"}) {
    HttpRequest req;
    req.method = method;
    req.url = s.url("/h");
    auto res = client.send(Context::background(), req);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(kindOf(res.error()), HttpError::Kind::kBadRequest);
  }
  EXPECT_EQ(hits, 0);
}

// Other schemes (FILE shows upper case does not help), a missing scheme, an empty string, a space
// in the host and an unclosed IPv6 bracket all fail with kBadUrl, and the error text must not
// contain the query value topsecret.
TEST(HttpClientTest, OnlyHttpAndHttpsAreSpoken) {
  TestServer s;
  s.start();
  HttpClient client(directOptions());
  const std::string port = std::to_string(s.port());
  for (const std::string& url : std::vector<std::string>{
           "file:///etc/passwd", "FILE:///etc/hostname", "ftp://127.0.0.1:" + port + "/",
           "gopher://127.0.0.1:" + port + "/", "127.0.0.1:" + port + "/", "dict://127.0.0.1/", "",
           "http://exa mple.com/x?sig=topsecret", "http://[::1/?sig=topsecret"}) {
    HttpRequest req;
    req.method = "PUT";
    req.url = url;
    req.body = RequestBody::fromString("data");
    auto res = client.send(Context::background(), req);
    ASSERT_FALSE(res.ok()) << url;
    EXPECT_EQ(kindOf(res.error()), HttpError::Kind::kBadUrl) << url << ": " << res.error().message();
    EXPECT_EQ(res.error().message().find("topsecret"), std::string::npos) << res.error().message();
  }
}

// A 3 MiB body (3 << 20 = 3,145,728 bytes) goes out without and with Expect: 100-continue; both
// times the handler must get all of it and send must return the final 204, and Expect reaches the
// server only when the caller set it.
TEST(HttpClientTest, AskedForContinueIsSentAndTheInterimReplySkipped) {
  TestServer s;
  std::string expect;
  size_t size = 0;
  s.server.Put("/big", [&](const httplib::Request& req, httplib::Response& res) {
    expect = req.get_header_value("Expect");
    size = req.body.size();
    res.status = 204;
  });
  s.start();

  HttpClient client(directOptions());
  const std::string body(3 << 20, 'x');
  for (bool ask : {false, true}) {
    HttpRequest req;
    req.method = "PUT";
    req.url = s.url("/big");
    if (ask) req.headers.add("Expect", "100-continue");
    req.body = RequestBody::fromString(body);
    auto res = client.send(Context::background(), req);
    ASSERT_TRUE(res.ok()) << res.error().message();
    EXPECT_EQ(res->status, 204);
    EXPECT_EQ(size, body.size());
    EXPECT_EQ(expect, ask ? "100-continue" : "") << "ask=" << ask;
  }
}

}  // namespace
}  // namespace tavo::http
