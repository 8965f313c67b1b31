/*
 * Tests the direct-link download of Fetch against FileSite, a raw HTTP server whose first path
 * element picks a behaviour: parallel 8 MiB ranges after an open-ended first request, one plain
 * request when ranges or a total size are missing, resuming a broken range, failing after eight
 * attempts on a mislabelled or refused range, cancelling during a retry wait, naming from
 * Content-Disposition, and rejecting bad links and headers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/encoder/fetch/tests/fetch_fixture.h"

namespace tavo::encoder {
namespace {

using test::RawConn;
using test::RawHttpServer;
using test::RawRequest;

// Serves one body under paths whose first element picks a behaviour.
class FileSite {
 public:
  explicit FileSite(std::string body)
      : body_(std::move(body)), server_([this](const RawRequest& r, RawConn& c) { handle(r, c); }) {}

  std::string url(const std::string& path) const { return server_.url(path); }
  std::vector<std::string> ranges() {
    std::lock_guard lock(mu_);
    return ranges_;
  }

 private:
  // Records every request's Range header, empty ones included, under mu_ because requests arrive
  // on separate server threads; ranges() copies the list under the same lock.
  void handle(const RawRequest& r, RawConn& c) {
    std::string range = r.header("range");
    {
      std::lock_guard lock(mu_);
      ranges_.push_back(range);
    }
    long long size = static_cast<long long>(body_.size()), first = 0, last = size - 1;
    const std::string& p = r.target;
    std::string disposition = p.find("named") != std::string::npos
                                  ? "Content-Disposition: attachment; filename=\"My Film.mkv\"\r\n"
                                  : "";
    if (p.starts_with("/missing")) return c.reply(404, "video/mp4", "gone");
    // Any request without a parsable Range gets the whole body with 200, so the /nolen and /star
    // branches below only answer ranged requests.
    if (p.starts_with("/plain") || range.empty() || !test::parseRange(range, size, first, last))
      return c.reply(200, "video/mp4", body_, disposition);
    // No Content-Length and a closed connection leave the client no size, so it must read to end
    // of stream.
    if (p.starts_with("/nolen")) {
      c.write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
      c.write(body_);
      return c.close();
    }
    std::string total = p.starts_with("/star") ? "*" : std::to_string(size);
    long long claimed = first;
    // Only later ranges are mislabelled: the first request starting at 0 is answered truthfully,
    // so the failure appears once parallel chunks begin.
    if (p.starts_with("/wrong") && first > 0) claimed = 0;  // answers the wrong range
    if (p.starts_with("/fail") && first > 0) return c.reply(500, "text/plain", "busy");
    std::string slice = body_.substr(first, last - first + 1);
    c.write("HTTP/1.1 206 Partial Content\r\nContent-Type: video/mp4\r\nContent-Length: " +
            std::to_string(slice.size()) + "\r\nContent-Range: bytes " + std::to_string(claimed) + "-" +
            std::to_string(claimed + slice.size() - 1) + "/" + total + "\r\n" + disposition + "\r\n");
    // Breaks only chunks starting on an 8 MiB boundary and, through dropped_, only the first time
    // for each offset, so the retry succeeds. For a 10 MiB body the chunk 8388608-10485759 sends 1
    // MiB and closes.
    if (p.starts_with("/drop") && first > 0 && first % (8 << 20) == 0 && dropped_.insert(first).second) {
      // Half the range, then the connection breaks.
      c.write(std::string_view(slice).substr(0, slice.size() / 2));
      return c.close();
    }
    c.write(slice);
  }

  std::string body_;
  std::mutex mu_;
  std::vector<std::string> ranges_;
  std::set<long long> dropped_;
  RawHttpServer server_;
};

class DirectFetchTest : public test::FetchTest {};

constexpr std::size_t kMiB = 1 << 20;

TEST_F(DirectFetchTest, ParallelRangesFillTheFileInPlace) {
  FileSite site(test::patterned(20 * kMiB));
  auto r = Fetch(Context::background(), options(site.url("/ok/Clip%20One.mp4")));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->Path, (dir_ / "src" / "download.mp4").string());
  EXPECT_EQ(r->Title, "Clip One");
  EXPECT_EQ(test::readFile(r->Path), test::patterned(20 * kMiB));

  auto ranges = site.ranges();
  // The first entry is the open-ended probe; the rest are compared as a set because parallel
  // chunks may arrive in any order. 20 MiB splits into 8, 8 and 4 MiB.
  std::set<std::string> asked(ranges.begin() + 1, ranges.end());
  EXPECT_EQ(ranges.front(), "bytes=0-");
  EXPECT_EQ(asked,
            (std::set<std::string>{"bytes=0-8388607", "bytes=8388608-16777215", "bytes=16777216-20971519"}));
  EXPECT_EQ(events_.logs(), std::vector<std::string>{"直链下载（20.0 MB）"});
  auto progress = events_.named("progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back()["p"], 1.0);
  EXPECT_EQ(progress.back()["total_bytes"], 20 * kMiB);
  EXPECT_EQ(progress.back()["bytes"], 20 * kMiB);
  EXPECT_EQ(progress.back()["stage"], "download");
}

TEST_F(DirectFetchTest, SequentialWhenRangesAreNotOffered) {
  struct Case {
    std::string path;
    bool sized;
    std::string log;
  } cases[] = {
      {"/plain/a.mp4", true, "直链下载（1.5 MB）"},
      {"/nolen/a.mp4", false, "直链下载（大小未知）"},
      {"/star/a.mp4", false, "直链下载（大小未知）"},
  };
  std::string body = test::patterned(kMiB + kMiB / 2);
  for (const auto& c : cases) {
    FileSite site(body);
    test::EventLog log;
    auto r = fetchFresh(site.url(c.path), log);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().message();
    EXPECT_EQ(test::readFile(r->Path), body) << c.path;
    // One request only proves the fallback never issued ranged chunk requests.
    EXPECT_EQ(site.ranges().size(), 1u) << c.path;
    EXPECT_EQ(log.logs(), std::vector<std::string>{c.log}) << c.path;
    for (const auto& e : log.named("progress")) {
      EXPECT_EQ(e.contains("p"), c.sized) << c.path;
      EXPECT_EQ(e.contains("total_bytes"), c.sized) << c.path;
    }
  }
}

TEST_F(DirectFetchTest, BrokenRangeResumesFromTheFirstMissingByte) {
  std::string body = test::patterned(10 * kMiB);
  FileSite site(body);
  auto r = Fetch(Context::background(), options(site.url("/drop/v.mp4")));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(test::readFile(r->Path), body);
  auto ranges = site.ranges();
  // The second range broke after half of its 2 MiB; the retry asks for the rest only.
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), "bytes=8388608-10485759"), ranges.end());
  // 8388608 + 1 MiB delivered = 9437184, the first byte the retry asks for.
  EXPECT_NE(std::find(ranges.begin(), ranges.end(), "bytes=9437184-10485759"), ranges.end());
}

TEST_F(DirectFetchTest, WrongRangeIsAFailedAttemptNotAShiftedWrite) {
  FileSite site(test::patterned(10 * kMiB));
  auto r = Fetch(Context::background(), options(site.url("/wrong/v.mp4")));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message().starts_with("下载失败（重试 8 次）: 服务器返回的字节范围不对"))
      << r.error().message();
}

TEST_F(DirectFetchTest, RangeWithoutPartialReplyFailsAfterEightAttempts) {
  FileSite site(test::patterned(10 * kMiB));
  auto r = Fetch(Context::background(), options(site.url("/fail/v.mp4")));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "下载失败（重试 8 次）: HTTP 500");
  long asked = 0;
  // Counts requests for the second chunk only; the probe starting at 0 is never refused.
  for (const auto& range : site.ranges()) asked += range == "bytes=8388608-10485759";
  EXPECT_EQ(asked, 8);
}

TEST_F(DirectFetchTest, CancelDuringARetryWaitReturnsAtOnce) {
  FileSite site(test::patterned(10 * kMiB));
  auto ctx = Context::withCancel(Context::background());
  auto o = options(site.url("/fail/v.mp4"));
  o.RetryUnit = std::chrono::seconds(30);
  std::thread canceller([&] {
    while (site.ranges().size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ctx->cancel();
  });
  auto start = std::chrono::steady_clock::now();
  auto r = Fetch(ctx, o);
  canceller.join();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().is<Cancelled>()) << r.error().message();
  // Finishing under the 30-second retry unit shows the wait itself was interrupted.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(DirectFetchTest, ContentTypeAndStatusOfALinkWithoutExtension) {
  std::string body = test::patterned(3 * kMiB);
  FileSite site(body);
  // The link has no file extension and the server names the file "My Film.mkv", yet the path stays
  // download.mp4 while the title comes from the header name without its extension.
  auto r = Fetch(Context::background(), options(site.url("/named/get?id=7")));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(r->Title, "My Film");
  EXPECT_EQ(r->Path, (dir_ / "src" / "download.mp4").string());
  EXPECT_EQ(test::readFile(r->Path), body);

  auto missing = Fetch(Context::background(), options(site.url("/missing/get")));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "链接返回 HTTP 404");
  auto missingFile = Fetch(Context::background(), options(site.url("/missing/a.mkv")));
  ASSERT_FALSE(missingFile.ok());
  EXPECT_EQ(missingFile.error().message(), "链接返回 HTTP 404");
}

TEST_F(DirectFetchTest, RefusedConnectionAndBadLinks) {
  int port;
  {
    // The server is destroyed right away, leaving a port with nothing listening on it.
    RawHttpServer gone([](const RawRequest&, RawConn&) {});
    port = gone.port();
  }
  auto r = Fetch(Context::background(), options("http://127.0.0.1:" + std::to_string(port) + "/a.mp4"));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message().starts_with("打开链接失败: ")) << r.error().message();

  // The expected message shows the link with its surrounding spaces trimmed and the ftp scheme
  // refused.
  auto bad = Fetch(Context::background(), options("  ftp://a.example/x.mp4 "));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message(), "链接格式不对：ftp://a.example/x.mp4");

  auto o = options("http://127.0.0.1:1/a.mp4");
  // The Referer check fails before any connection is tried, so the unused port 1 never matters.
  o.Referer = "http://a.example/\r\nX-Evil: 1";
  auto header = Fetch(Context::background(), o);
  ASSERT_FALSE(header.ok());
  EXPECT_EQ(header.error().message(), "Referer 里不能有换行或控制字符");
}

}  // namespace
}  // namespace tavo::encoder
