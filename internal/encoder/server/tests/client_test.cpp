/*
 * Tests the job endpoints against small local httplib servers, which record a request or stream
 * without end, and against the DevFixture server, whose faults and state each test sets. The tests
 * cover credential headers and request paths, the byte order of precheck bodies and the escaping
 * of video ids. They also check how error replies, empty successes, dropped connections and
 * cancellation become error values, and cover the refusal classifiers and the watermark download's
 * status and size limits.
 */
#include "internal/encoder/server/client.h"
#include "internal/app/contract/encoder_contract.h"

#include <gtest/gtest.h>

#include "internal/encoder/server/download.h"
#include "internal/encoder/server/errors.h"
#include "internal/encoder/server/job_endpoints.h"
#include "internal/encoder/testing/dev_fixture.h"
#include "internal/platform/http/testing/test_server.h"
#include "internal/platform/json/json_writer.h"

namespace tavo::encoder {
namespace {

using test::DevFixture;
using test::TempDir;

// These fields are copied from the last request.
struct Seen {
  std::string path, cookie, key, agent, type, body;
};

// A bare server that records what one request carried.
class RecordingServer {
 public:
  RecordingServer() {
    // Any POST path matches, and each request overwrites `seen`, so the assertions read only the
    // latest request.
    s.server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      seen = {req.path,
              req.get_header_value("Cookie"),
              req.get_header_value("X-API-Key"),
              req.get_header_value("User-Agent"),
              req.get_header_value("Content-Type"),
              req.body};
      // An empty object decodes as a valid ParseReply, so parseLink succeeds.
      res.set_content("{}", "application/json");
    });
    s.start();
  }
  tavo::test::TestServer s;
  Seen seen;
};

Client clientFor(const std::string& server) {
  Client c;
  c.Server = server;
  // Only the address and transport are set here; each case fills in the credentials.
  c.HTTP = newJobHTTP(4);
  return c;
}

TEST(ClientTest, CredentialsAddressAndBody) {
  RecordingServer rec;
  std::string base = rec.s.url("");
  // One trailing slash on the server address is absorbed, but a second one stays in the request
  // path.
  struct Case {
    std::string server, session, key, wantPath, wantCookie, wantKey;
  } cases[] = {
      {base + "/", "tok", "", "/api/local/parse", "tavo_session=tok", ""},
      {base + "//", "", "k1", "//api/local/parse", "", "k1"},
      {base, "tok", "k1", "/api/local/parse", "", "k1"},  // the key wins, no cookie at all
  };
  for (const Case& c : cases) {
    Client cl = clientFor(c.server);
    cl.Session = c.session;
    cl.APIKey = c.key;
    ASSERT_TRUE(parseLink(Context::background(), cl, "https://a.example/<x>&").ok()) << c.server;
    EXPECT_EQ(rec.seen.path, c.wantPath);
    EXPECT_EQ(rec.seen.cookie, c.wantCookie);
    EXPECT_EQ(rec.seen.key, c.wantKey);
    EXPECT_EQ(rec.seen.agent, "tavo-encoder/1.11.3");
    EXPECT_EQ(rec.seen.type, "application/json");
    EXPECT_EQ(rec.seen.body, R"({"url":"https://a.example/\u003cx\u003e\u0026"})");
  }
}

TEST(ClientTest, PrecheckFormsCarryTheirOwnKeysInByteOrder) {
  // The fields in declaration order are fingerprint, size 12, duration 3.5, title, client id,
  // client name and force true.
  PrecheckForm f{"fp", 12, 3.5, "片名", "c1", "电脑", true};
  auto text = [&](PrecheckKind k) { return *json::encode(precheckBody(f, k)); };
  // Keys come out sorted, although precheckBody inserts them in a different order.
  EXPECT_EQ(
      text(PrecheckKind::kCheck),
      R"({"client_id":"c1","client_name":"电脑","duration":3.5,"fingerprint":"fp","force":true,"size":12,"title":"片名"})");
  EXPECT_EQ(
      text(PrecheckKind::kRenew),
      R"({"client_id":"c1","client_name":"电脑","duration":3.5,"fingerprint":"fp","renew":true,"size":12,"title":"片名"})");
  EXPECT_EQ(
      text(PrecheckKind::kRelease),
      R"({"client_id":"c1","duration":3.5,"fingerprint":"fp","release":true,"size":12,"title":"片名"})");
}

TEST(ClientTest, VideoIdsGoInAsOneEscapedSegment) {
  EXPECT_EQ(*videoPath("/api/local/", "v1", "sign"), "/api/local/v1/sign");
  // The slashes, ? and = are percent-escaped, so the id cannot leave its segment or start a query;
  // the dots stay because they are plain.
  EXPECT_EQ(*videoPath("/api/local/", "../../admin?x=1", "sign"), "/api/local/..%2F..%2Fadmin%3Fx%3D1/sign");
  for (std::string bad : {"", ".", ".."}) EXPECT_FALSE(videoPath("/api/local/", bad, "abort").ok()) << bad;
}

class ClientServerTest : public DevFixture {};

TEST_F(ClientServerTest, ErrorRepliesBecomeAPIErrorTexts) {
  struct Case {
    int status;
    // A JSON body supplies its error field, while a plain body is trimmed of surrounding spaces. A
    // body of only whitespace leaves the message empty, and a 401 gives the login-expired text
    // whatever its body says.
    std::string body, want;
  } cases[] = {
      {500, R"({"error":"x"})", "服务器返回 500：x"},
      {502, "  plain oops \n", "服务器返回 502：plain oops"},
      {503, " ", "服务器返回 503："},
      {401, R"({"error":"别的说法"})", "登录已过期，请重新登录"},
      {409, R"({"error":"缺文件","missing":["a/1.ts","a/2.ts"]})", "服务器返回 409：缺文件"},
  };
  for (const Case& c : cases) {
    fault("/api/local/parse", "fail", c.status, 1, 0, c.body);
    Result<ParseReply> r = parseLink(Context::background(), client_, "https://x.example/");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), c.want);
    // find reaches the payload, so callers can read Status and Missing from it.
    const APIError* api = r.error().find<APIError>();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->Status, c.status);
    if (c.status == 409) {
      EXPECT_EQ(api->Missing, (std::vector<std::string>{"a/1.ts", "a/2.ts"}));
    }
  }
}

// The first call uses the fixture's session. The second sets a valid key with a wrong session, and
// the server log shows the key was the credential used.
TEST_F(ClientServerTest, BothCredentialFormsAreAccepted) {
  ASSERT_TRUE(fetchSettings(Context::background(), client_).ok());
  client_.APIKey = test::kAPIKey;
  client_.Session = "wrong";
  ASSERT_TRUE(fetchSettings(Context::background(), client_).ok());
  auto log = state().log.list();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Auth, "session");
  EXPECT_EQ(log[1].Auth, "api_key");

  // With the accounts expired, the message is contract::kLoginExpired.
  state().accounts.expire(true);
  Result<ServerConfig> expired = fetchSettings(Context::background(), client_);
  ASSERT_FALSE(expired.ok());
  EXPECT_EQ(expired.error().message(), contract::kLoginExpired);
}

// A whitespace 200 fails parseLink, whose reply is decoded, but not confirmVideo, which reads no
// reply.
TEST_F(ClientServerTest, EmptySuccessFailsOnlyWhereAReplyIsRead) {
  fault("/api/local/parse", "fail", 200, 1, 0, " ");
  EXPECT_FALSE(parseLink(Context::background(), client_, "https://x.example/").ok());
  fault("/api/local/v1/sign", "fail", 200, 1, 0, " ");
  EXPECT_FALSE(confirmVideo(Context::background(), client_, "v1"));  // only the status counts
}

TEST_F(ClientServerTest, TransportFailuresKeepTheirCause) {
  fault("/api/local/config", "close", 0, 2);  // libcurl retries a dead reused connection once
  Result<ServerConfig> dropped = fetchSettings(Context::background(), client_);
  ASSERT_FALSE(dropped.ok());
  // A dropped connection comes back with the connection-failure prefix.
  EXPECT_TRUE(dropped.error().message().starts_with("连接服务器失败: ")) << dropped.error().message();

  state().faults.clear();  // the retry may not have needed the second close
  auto ctx = Context::withCancel(Context::background());
  // The delayed reply lets the canceller thread cancel the context mid-call; the error keeps the
  // prefix and still is a Cancelled.
  fault("/api/local/config", "delay", 200, 1, 5000);
  std::thread canceller([ctx] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ctx->cancel();
  });
  Result<ServerConfig> cancelled = fetchSettings(ctx, client_);
  canceller.join();
  ASSERT_FALSE(cancelled.ok());
  EXPECT_TRUE(cancelled.error().message().starts_with("连接服务器失败: "));
  EXPECT_TRUE(cancelled.error().is<Cancelled>());
}

TEST_F(ClientServerTest, RefusalsAreTold) {
  // error() attaches the APIError as the error's payload, which both classifiers read.
  auto api = [](int status) { return APIError{status, "x", {}}.error(); };
  EXPECT_TRUE(isRefusal(api(404)));
  EXPECT_TRUE(isRefusal(api(410)));
  EXPECT_FALSE(isRefusal(api(401)));
  EXPECT_FALSE(isRefusal(api(429)));
  EXPECT_FALSE(isRefusal(api(500)));
  // A plain error carries no payload, so it is not a refusal.
  EXPECT_FALSE(isRefusal(Error("连接服务器失败: x")));

  // Only the error's own payload counts for isOwnRefusal; isRefusal looks through wrappers.
  Error wrapped = Error::wrap("登记失败: ", api(404));
  EXPECT_TRUE(isRefusal(wrapped));
  EXPECT_FALSE(isOwnRefusal(wrapped));
  EXPECT_TRUE(isOwnRefusal(api(404)));
  EXPECT_FALSE(isOwnRefusal(api(429)));
}

// A 200 writes the fixture's image bytes unchanged. A 401 and a 404 (no image) each fail with
// "HTTP <status>" and leave no file at the second path.
TEST_F(ClientServerTest, DownloadWritesOnlyA200) {
  TempDir dir;
  std::string image = dir / "logo.png";
  std::ofstream(image, std::ios::binary) << "\x89PNG\r\n\x1a\nlogo";
  state().config.WatermarkImage = image;
  std::string dest = dir / "watermark.img";
  ASSERT_FALSE(downloadWatermark(Context::background(), client_, dest));
  std::ifstream in(dest, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "\x89PNG\r\n\x1a\nlogo");

  std::string other = dir / "none.img";
  fault("/api/local/watermark", "unauthorized");
  EXPECT_EQ(downloadWatermark(Context::background(), client_, other).message(), "HTTP 401");
  state().config.WatermarkImage.clear();
  EXPECT_EQ(downloadWatermark(Context::background(), client_, other).message(), "HTTP 404");
  // The file was never created, because onHeaders opens it only for a 200.
  EXPECT_FALSE(std::filesystem::exists(other));
}

// A server whose watermark never ends: chunks without a length, until the client goes away.
class EndlessServer {
 public:
  EndlessServer() {
    s.server.Get("/api/local/watermark", [](const httplib::Request&, httplib::Response& res) {
      // Each call writes 64 KiB, and returning sink.write's result keeps streaming until the
      // client goes away.
      res.set_chunked_content_provider("image/png", [](std::size_t, httplib::DataSink& sink) {
        static const std::string chunk(64 << 10, 'w');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    s.start();
  }
  tavo::test::TestServer s;
};

TEST_F(ClientServerTest, WatermarkStopsAtTenMebibytesAndLeavesNoFile) {
  TempDir dir;
  std::string image = dir / "logo.png";
  std::ofstream(image, std::ios::binary) << std::string(static_cast<std::size_t>(kMaxImageBytes), 'x');
  state().config.WatermarkImage = image;
  std::string dest = dir / "watermark.img";
  ASSERT_FALSE(downloadWatermark(Context::background(), client_, dest));
  // A body of exactly kMaxImageBytes is accepted, so the cap includes its limit.
  EXPECT_EQ(std::filesystem::file_size(dest), static_cast<std::uintmax_t>(kMaxImageBytes));

  // One byte more, told by its length before anything is written.
  fault("/api/local/watermark", "fail", 200, 1, 0,
        std::string(static_cast<std::size_t>(kMaxImageBytes) + 1, 'x'));
  // A declared Content-Length of 10 MiB + 1 trips declaresMore before any file is opened.
  std::string longer = dir / "longer.img";
  EXPECT_EQ(downloadWatermark(Context::background(), client_, longer).message(), kImageTooLarge);
  EXPECT_FALSE(std::filesystem::exists(longer));

  // No length at all: counted while it comes, and the part already written is removed.
  EndlessServer endless;
  Client other = clientFor(endless.s.url(""));
  std::string partial = dir / "endless.img";
  // The client refuses the first chunk that would pass the 10 MiB cap, then the file written so
  // far is unlinked.
  EXPECT_EQ(downloadWatermark(Context::background(), other, partial).message(), kImageTooLarge);
  EXPECT_FALSE(std::filesystem::exists(partial));
}

}  // namespace
}  // namespace tavo::encoder
