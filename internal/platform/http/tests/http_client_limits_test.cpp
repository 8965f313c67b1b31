/*
 * Tests HttpClient's per-request limits and callbacks against a local cpp-httplib server. The
 * cases are: the body cap with and without truncation; whole-request, header and context timeouts;
 * cancellation; file uploads with progress; callback errors; a progress-based stall watchdog;
 * streamed downloads past the cap; and parallel range downloads into one file. slowChunks and
 * waitForRelease let a handler hold its reply until the test releases it. pattern gives bodies
 * whose bytes depend on position, so a misplaced chunk shows up.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "internal/platform/http/http_client.h"
#include "internal/platform/http/http_error.h"
#include "internal/platform/http/testing/test_server.h"

namespace tavo::http {
namespace {

using namespace std::chrono_literals;
using test::directOptions;
using test::kindOf;
using test::TestServer;
using Kind = HttpError::Kind;

std::string pattern(size_t n) {
  std::string s(n, '\0');
  // The i / 4096 term shifts the sequence every 4096 bytes, so 4 KiB blocks at different offsets
  // differ. Byte 0 is 'a' and byte 1 is 'h'.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return s;
}

// Streams `chunks` pieces of `piece` bytes; after the first piece it waits for the test's release.
void slowChunks(TestServer& s, httplib::Response& res, int chunks, size_t piece) {
  res.set_chunked_content_provider("application/octet-stream",
                                   [&s, chunks, piece, sent = 0](size_t, httplib::DataSink& sink) mutable {
                                     // Blocking before the second piece means the client already
                                     // has the headers and one piece while the rest waits.
                                     if (sent == 1) s.waitForRelease();
                                     // After chunks pieces (3 of 100 bytes gives 300 bytes), done
                                     // ends the chunked body.
                                     if (sent == chunks) {
                                       sink.done();
                                       return true;
                                     }
                                     std::string data(piece, 'z');
                                     ++sent;
                                     return sink.write(data.data(), data.size());
                                   });
}

TEST(HttpClientLimitsTest, BodyCapFailsOrCuts) {
  TestServer s;
  const std::string body = pattern(1000);
  s.server.Get("/b",
               [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
  s.server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(pattern(5 << 20), "text/plain");
  });
  s.start();
  HttpClient client(directOptions());

  struct Case {
    std::string path;
    std::int64_t cap;
    bool truncate;
    bool ok;
    size_t size;
  };
  // A body exactly at the cap passes, and one byte over fails with kTooLarge. truncateBody cuts
  // the body at the cap. A cap of 0 means no limit. 5 MiB passes a 5 MiB cap but fails a 64 KiB
  // one.
  const Case cases[] = {
      {"/b", 1000, false, true, 1000},  {"/b", 999, false, false, 0},
      {"/b", 10, true, true, 10},       {"/b", 1000, true, true, 1000},
      {"/b", 0, false, true, 1000},     {"/big", 64 << 10, false, false, 0},
      {"/big", 2048, true, true, 2048}, {"/big", 5 << 20, false, true, 5u << 20},
  };
  for (const auto& c : cases) {
    HttpRequest req;
    req.url = s.url(c.path);
    req.maxBodyBytes = c.cap;
    req.truncateBody = c.truncate;
    auto res = client.send(Context::background(), req);
    ASSERT_EQ(res.ok(), c.ok) << c.path << " cap " << c.cap << ": "
                              << (res.ok() ? "" : res.error().message());
    if (res.ok()) {
      EXPECT_EQ(res->status, 200);
      EXPECT_EQ(res->body.size(), c.size);
      EXPECT_EQ(res->body, (c.path == "/b" ? body : pattern(5 << 20)).substr(0, c.size));
      // truncated is expected only when truncation was asked for and the kept size is below the
      // full body. So the 1000-byte cap with truncate leaves it false.
      EXPECT_EQ(res->truncated, c.truncate && c.size < (c.path == "/b" ? 1000u : 5u << 20));
    } else {
      EXPECT_EQ(kindOf(res.error()), Kind::kTooLarge) << res.error().message();
    }
  }
  // The client stays usable after aborted transfers.
  HttpRequest again;
  again.url = s.url("/b");
  auto res = client.send(Context::background(), again);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->body, body);
}

TEST(HttpClientLimitsTest, TimeLimitsEndASilentServer) {
  TestServer s;
  // The handler replies only after release, which only the TestServer destructor gives here, so
  // each request must end by its own limit.
  s.server.Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
    s.waitForRelease();
    res.set_content("late", "text/plain");
  });
  s.start();
  HttpClient client(directOptions());

  {
    HttpRequest req;
    req.url = s.url("/silent");
    req.timeout = 300ms;
    auto res = client.send(Context::background(), req);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(kindOf(res.error()), Kind::kTimedOut) << res.error().message();
  }
  {
    HttpRequest req;
    req.url = s.url("/silent");
    // headerTimeout alone produces its own message, different from the whole-request timeout's.
    req.headerTimeout = 300ms;
    auto res = client.send(Context::background(), req);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(kindOf(res.error()), Kind::kTimedOut);
    EXPECT_EQ(res.error().message(), "等待服务器响应超时");
  }
  {
    HttpRequest req;
    req.url = s.url("/silent");
    // A context deadline is also reported as kTimedOut, but the error is still a DeadlineExceeded,
    // so callers can tell that the context ended it.
    auto res = client.send(Context::withTimeout(Context::background(), 300ms), req);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(kindOf(res.error()), Kind::kTimedOut);
    EXPECT_TRUE(res.error().is<DeadlineExceeded>());
  }
}

TEST(HttpClientLimitsTest, HeaderDeadlineEndsWhenTheHeadersArrive) {
  TestServer s;
  s.server.Get("/slowbody",
               [&](const httplib::Request&, httplib::Response& res) { slowChunks(s, res, 3, 100); });
  s.start();
  HttpClient client(directOptions());

  HttpRequest req;
  req.url = s.url("/slowbody");
  // The server sends the headers and one 100-byte piece at once, then stalls. The request must
  // still succeed, which shows the header deadline stops once the headers are in.
  req.headerTimeout = 200ms;
  std::optional<std::chrono::steady_clock::time_point> firstData;
  // onProgress ticks even while nothing moves. That lets it release the server 800 ms (4 × 200 ms)
  // after the first body byte.
  req.onProgress = [&](const TransferProgress& p) -> Error {
    auto now = std::chrono::steady_clock::now();
    if (p.downloaded > 0 && !firstData) firstData = now;
    // Keep the body waiting well past the header deadline before letting it finish.
    if (firstData && now - *firstData > 4 * req.headerTimeout) s.release();
    return {};
  };
  auto res = client.send(Context::background(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->body, std::string(300, 'z'));
}

TEST(HttpClientLimitsTest, CancelEndsTheRequestWithTheContextsError) {
  TestServer s;
  // entered tells the canceller that the request has reached the handler, so the cancel lands
  // mid-request and not before send.
  std::atomic<bool> entered{false};
  std::atomic<int> hits{0};
  s.server.Get("/wait", [&](const httplib::Request&, httplib::Response&) {
    ++hits;
    entered = true;
    s.waitForRelease();
  });
  s.server.Get("/stream",
               [&](const httplib::Request&, httplib::Response& res) { slowChunks(s, res, 3, 1000); });
  s.start();
  HttpClient client(directOptions());

  // From another thread while the reply is awaited.
  {
    auto ctx = Context::withCancel(Context::background());
    std::thread canceller([&] {
      while (!entered) std::this_thread::sleep_for(1ms);
      ctx->cancel();
    });
    HttpRequest req;
    req.url = s.url("/wait");
    auto res = client.send(ctx, req);
    canceller.join();
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(kindOf(res.error()), Kind::kCancelled);
    EXPECT_TRUE(res.error().is<Cancelled>());
  }
  // Mid-body, from the data callback.
  {
    auto ctx = Context::withCancel(Context::background());
    HttpRequest req;
    req.url = s.url("/stream");
    size_t got = 0;
    req.onData = [&](std::string_view chunk) -> Error {
      got += chunk.size();
      // Cancelling from inside onData ends the transfer as kCancelled. got > 0 shows the cancel
      // came after body bytes arrived.
      ctx->cancel();
      return {};
    };
    auto res = client.send(ctx, req);
    ASSERT_FALSE(res.ok());
    EXPECT_EQ(kindOf(res.error()), Kind::kCancelled);
    EXPECT_TRUE(res.error().is<Cancelled>());
    EXPECT_GT(got, 0u);
  }
  // Already cancelled: nothing is sent.
  {
    auto ctx = Context::withCancel(Context::background());
    ctx->cancel();
    HttpRequest req;
    req.url = s.url("/wait");
    // hits is unchanged, which shows that a context cancelled before send makes no request at all.
    int before = hits;
    auto res = client.send(ctx, req);
    ASSERT_FALSE(res.ok());
    EXPECT_TRUE(res.error().is<Cancelled>());
    EXPECT_EQ(hits, before);
  }
}

TEST(HttpClientLimitsTest, UploadFromFileReportsProgressToTheLastByte) {
  TestServer s;
  std::string received;
  s.server.Put("/seg", [&](const httplib::Request& req, httplib::Response& res) {
    received = req.body;
    res.status = 200;
  });
  s.start();

  // The body is 4 MiB plus 123 bytes, so the last read is not a round size.
  const std::string data = pattern((4 << 20) + 123);
  char path[] = "/tmp/tavo-http-upload-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Unlinking at once leaves a file reachable only through fd, which disappears when fd is closed.
  unlink(path);
  // write leaves the file offset at the end. That does not matter, because fromFile reads with
  // pread at explicit offsets.
  ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));

  HttpClient client(directOptions());
  HttpRequest req;
  req.method = "PUT";
  req.url = s.url("/seg");
  req.body = RequestBody::fromFile(fd, static_cast<std::int64_t>(data.size()));
  std::vector<TransferProgress> seen;
  req.onProgress = [&](const TransferProgress& p) -> Error {
    seen.push_back(p);
    return {};
  };
  auto res = client.send(Context::background(), req);
  close(fd);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(received, data);
  ASSERT_FALSE(seen.empty());
  // Upload progress never goes backwards, and its last report shows every byte sent along with the
  // full total.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].uploaded, seen[i - 1].uploaded);
  EXPECT_EQ(seen.back().uploaded, static_cast<std::int64_t>(data.size()));
  EXPECT_EQ(seen.back().uploadTotal, static_cast<std::int64_t>(data.size()));
}

TEST(HttpClientLimitsTest, CallbackErrorsComeBackUnchanged) {
  TestServer s;
  s.server.Get(
      "/g", [](const httplib::Request&, httplib::Response& res) { res.set_content(pattern(100000), "x/y"); });
  s.server.Put("/p", [](const httplib::Request&, httplib::Response&) {});
  s.start();
  HttpClient client(directOptions());
  // A local type lets is<Mine>() prove that the callback's own error came back.
  struct Mine {};

  HttpRequest headers;
  headers.url = s.url("/g");
  bool dataSeen = false;
  headers.onHeaders = [](const HttpResponse& head) -> Error {
    // Failing in onHeaders stops the transfer before any body bytes reach onData.
    return head.status == 200 ? Error::typed("不要这个", Mine{}) : Error();
  };
  headers.onData = [&](std::string_view) -> Error {
    dataSeen = true;
    return {};
  };
  auto res = client.send(Context::background(), headers);
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(res.error().is<Mine>());
  EXPECT_EQ(res.error().message(), "不要这个");
  EXPECT_FALSE(dataSeen);

  HttpRequest data;
  data.url = s.url("/g");
  data.onData = [](std::string_view) -> Error { return Error::typed("写入失败", Mine{}); };
  res = client.send(Context::background(), data);
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(res.error().is<Mine>());

  HttpRequest upload;
  upload.method = "PUT";
  upload.url = s.url("/p");
  // A reader that fails at once must surface its own typed error and message.
  upload.body = RequestBody(1000, [](std::int64_t, char*, std::size_t) -> Result<std::size_t> {
    return Error::typed("读取失败", Mine{});
  });
  res = client.send(Context::background(), upload);
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(res.error().is<Mine>());
  EXPECT_EQ(res.error().message(), "读取失败");

  // A source that ends early must not leave the server waiting for the missing bytes.
  upload.body = RequestBody(1000, [](std::int64_t offset, char* buf, std::size_t len) -> Result<std::size_t> {
    // The body declares 1000 bytes but the reader yields only the first 10 and then 0.
    // RequestBody's contract treats that as an error, and the client reports it as kOther.
    if (offset >= 10) return std::size_t{0};
    std::fill(buf, buf + std::min<std::size_t>(len, 10), 'q');
    return std::min<std::size_t>(len, 10);
  });
  res = client.send(Context::background(), upload);
  ASSERT_FALSE(res.ok());
  EXPECT_EQ(kindOf(res.error()), Kind::kOther);
}

TEST(HttpClientLimitsTest, ProgressCallbackWorksAsAStallWatchdog) {
  TestServer s;
  // The server reads nothing until released, so the upload fills the socket buffers and stops moving.
  s.server.Put("/stuck",
               [&](const httplib::Request&, httplib::Response&, const httplib::ContentReader& read) {
                 s.waitForRelease();
                 read([](const char*, size_t) { return true; });
               });
  s.start();
  HttpClient client(directOptions());

  struct Stalled {};
  HttpRequest req;
  req.method = "PUT";
  req.url = s.url("/stuck");
  req.body = RequestBody::fromString(std::string(64 << 20, 's'));
  std::int64_t lastBytes = -1;
  auto lastMove = std::chrono::steady_clock::now();
  req.onProgress = [&](const TransferProgress& p) -> Error {
    auto now = std::chrono::steady_clock::now();
    // The watchdog resets its clock whenever uploaded changes. After more than 1 s with no change,
    // it returns a typed error that ends the transfer.
    if (p.uploaded != lastBytes) {
      lastBytes = p.uploaded;
      lastMove = now;
    } else if (now - lastMove > 1s) {
      return Error::typed("连接卡住了，重新连接", Stalled{});
    }
    return {};
  };
  auto res = client.send(Context::background(), req);
  // Releasing after send returns lets the handler drain the request and finish before the server
  // stops.
  s.release();
  ASSERT_FALSE(res.ok());
  EXPECT_TRUE(res.error().is<Stalled>()) << res.error().message();
  // lastBytes between zero and the full size shows that the upload moved and then stalled.
  EXPECT_GT(lastBytes, 0);
  EXPECT_LT(lastBytes, 64 << 20);
}

TEST(HttpClientLimitsTest, StreamedDownloadBypassesTheCap) {
  TestServer s;
  const std::string data = pattern(5 << 20);
  s.server.Get("/stream", [&](const httplib::Request&, httplib::Response& res) {
    // offset counts the bytes already sent, so each call writes the next slice of at most 100000
    // bytes until data runs out.
    res.set_chunked_content_provider("video/mp4", [&](size_t offset, httplib::DataSink& sink) {
      if (offset >= data.size()) {
        sink.done();
        return true;
      }
      size_t n = std::min<size_t>(100000, data.size() - offset);
      return sink.write(data.data() + offset, n);
    });
  });
  s.start();
  HttpClient client(directOptions());

  HttpRequest req;
  req.url = s.url("/stream");
  // A 1024-byte cap would fail a kept 5 MiB body. Here onData takes the body, so no cap applies
  // and body stays empty.
  req.maxBodyBytes = 1024;
  std::string got;
  std::int64_t lastDownloaded = 0;
  req.onData = [&](std::string_view chunk) -> Error {
    got.append(chunk);
    return {};
  };
  req.onProgress = [&](const TransferProgress& p) -> Error {
    lastDownloaded = p.downloaded;
    return {};
  };
  auto res = client.send(Context::background(), req);
  ASSERT_TRUE(res.ok()) << res.error().message();
  EXPECT_EQ(res->status, 200);
  EXPECT_TRUE(res->body.empty());
  EXPECT_EQ(got, data);
  // Download progress still reaches the full size even though nothing was kept in body.
  EXPECT_EQ(lastDownloaded, static_cast<std::int64_t>(data.size()));
}

TEST(HttpClientLimitsTest, ParallelRangesWriteInPlace) {
  TestServer s;
  // 3 MiB plus 5 bytes, split into 1 MiB parts, gives four ranges; the last is only 5 bytes long.
  const std::string data = pattern((3 << 20) + 5);
  s.server.Get("/file.mp4",
               [&](const httplib::Request&, httplib::Response& res) { res.set_content(data, "video/mp4"); });
  s.start();

  char path[] = "/tmp/tavo-http-range-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  // The file is sized up front so each worker can pwrite its range at its own offset.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(data.size())), 0);

  HttpClient client(directOptions());
  const std::int64_t part = 1 << 20;
  std::vector<std::thread> workers;
  // Each worker has its own slot, so threads record failures without a lock.
  std::vector<std::string> failures(4);
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&, i] {
      std::int64_t first = i * part;
      // The end is inclusive. Worker 3 gets first 3145728 and last 3145732, a 5-byte range.
      std::int64_t last = std::min<std::int64_t>(first + part, data.size()) - 1;
      HttpRequest req;
      req.url = s.url("/file.mp4");
      req.headers.add("Range", "bytes=" + std::to_string(first) + "-" + std::to_string(last));
      std::int64_t at = first;
      // The reply must be 206 with a Content-Range that starts at this worker's first byte.
      // Otherwise the writes would land in the wrong place.
      req.onHeaders = [&](const HttpResponse& head) -> Error {
        if (head.status != 206) return Error("HTTP " + std::to_string(head.status));
        if (head.headers.get("Content-Range").rfind("bytes " + std::to_string(first) + "-", 0) != 0)
          return Error("区间不对");
        return {};
      };
      req.onData = [&](std::string_view chunk) -> Error {
        if (pwrite(fd, chunk.data(), chunk.size(), at) != static_cast<ssize_t>(chunk.size()))
          return Error("写入失败");
        // at moves past each written chunk. After the transfer it must equal last + 1, or the
        // range came back short.
        at += static_cast<std::int64_t>(chunk.size());
        return {};
      };
      auto res = client.send(Context::background(), req);
      if (!res.ok())
        failures[i] = res.error().message();
      else if (at != last + 1)
        failures[i] = "short range";
    });
  }
  for (auto& w : workers) w.join();
  for (const auto& f : failures) EXPECT_EQ(f, "");

  std::string back(data.size(), '\0');
  ASSERT_EQ(pread(fd, back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
  close(fd);
  // EXPECT_TRUE on == keeps gtest from printing two 3 MiB strings on failure.
  EXPECT_TRUE(back == data);
}

}  // namespace
}  // namespace tavo::http
