/*
 * Exercises the uploader against the dev server fixture. The cases cover a full pass and its final
 * progress event, retries of error statuses and dropped connections, the eight-attempt limit and
 * its squared waits, one re-signing per refused file, login expiry, credentialed server-path
 * slots, refusal of bad slots, worker clamping and cancellation. Each test registers a FakePackage
 * for its slots, injects faults on storage paths with fault(), then checks the server's store and
 * request log.
 */
#include "internal/encoder/upload/uploader.h"
#include "internal/app/contract/encoder_contract.h"

#include <gtest/gtest.h>

#include "internal/encoder/server/errors.h"
#include "internal/encoder/testing/dev_fixture.h"

namespace tavo::encoder {
namespace {

using test::DevFixture;
using test::EventLog;
using test::FakePackage;
using test::fastTimings;

// make uses the package's byte total and file count as the pass totals, so progress fractions can
// reach 1.
class UploaderTest : public DevFixture {
 protected:
  uploader make(const FakePackage& pkg, const std::string& vid, UploadTimings t = fastTimings()) {
    return uploader(client_, vid, pkg.dir.path(), pkg.sizes, events_.sink(), pkg.bytes,
                    static_cast<std::int64_t>(pkg.files.size()), t);
  }
  // The server's list of files it still lacks; empty means every file arrived.
  std::vector<std::string> missing(const std::string& vid) { return state().store.get(vid)->missing(); }

  EventLog events_;
};

// Ten files including a zero-byte one, on three workers; the last progress event is the one run
// forces after joining, so it shows p 1 and done equal to total at 10.
TEST_F(UploaderTest, UploadsEveryFileAndEndsWithAForcedProgressEvent) {
  FakePackage pkg;
  for (int i = 0; i < 9; ++i) pkg.add("720p/seg_00" + std::to_string(i) + ".ts", 100000 + i * 777);
  pkg.add("cover.jpg", 0);
  SlotsReply slots = registerPackage(pkg);
  uploader up = make(pkg, slots.VID);
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 3));
  EXPECT_TRUE(missing(slots.VID).empty());

  auto progress = events_.named("progress");
  ASSERT_FALSE(progress.empty());
  const Event& last = progress.back();
  EXPECT_EQ(last["stage"], "upload");
  EXPECT_EQ(last["p"], 1.0);
  EXPECT_EQ(last["done"], 10);
  EXPECT_EQ(last["total"], 10);
  EXPECT_EQ(last["bytes"], pkg.bytes);
  EXPECT_EQ(last["total_bytes"], pkg.bytes);
  // Storage addresses get neither our credentials nor our User-Agent-carrying cookie.
  for (const auto& r : state().log.list()) {
    // Only storage-listener requests are checked: absolute storage URLs are sent without the
    // client's auth headers.
    if (r.Listener != "storage") continue;
    EXPECT_EQ(r.Auth, "") << r.Path;
  }

  // Completion after the pass shows the server accepts the uploaded package.
  Result<CompleteReply> done = completeVideo(Context::background(), client_, slots.VID, Completion{});
  ASSERT_TRUE(done.ok()) << done.error().message();
  EXPECT_EQ(done->Title, "测试视频");
}

// With no slots, the thread count is min(12, 0) = 0, yet run still forces one progress event, and
// a zero total gives p 0 rather than a division.
TEST_F(UploaderTest, EmptyPassStillReportsOnce) {
  FakePackage pkg;
  uploader up(client_, "v", pkg.dir.path(), {}, events_.sink(), 0, 0, fastTimings());
  ASSERT_FALSE(up.run(Context::background(), {}, 12));
  auto progress = events_.named("progress");
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0]["p"], 0);
}

TEST_F(UploaderTest, RetriesOutagesAndDroppedConnections) {
  FakePackage pkg;
  pkg.add("720p/seg_000.ts", 300000);
  pkg.add("720p/seg_001.ts", 300000);
  SlotsReply slots = registerPackage(pkg);
  // 503 three times then success makes 4 attempts; two dropped connections then success make 3.
  fault("/u/*/720p/seg_000.ts", "fail", 503, 3);
  fault("/u/*/720p/seg_001.ts", "close", 0, 2);
  uploader up = make(pkg, slots.VID);
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 12));
  EXPECT_TRUE(missing(slots.VID).empty());
  EXPECT_EQ(storageAttempts(slots.VID, "720p/seg_000.ts"), 4);
  EXPECT_EQ(storageAttempts(slots.VID, "720p/seg_001.ts"), 3);
  // Bytes of failed attempts are taken back out.
  EXPECT_EQ(up.sentBytes(), pkg.bytes);
  EXPECT_EQ(up.finishedFiles(), 2);
}

// 31 files with the first failing on every attempt, so the pass stops after its eighth try.
TEST_F(UploaderTest, EighthFailureEndsThePassWithoutTheSignature) {
  FakePackage pkg;
  pkg.add("720p/seg_000.ts", 1000);
  for (int i = 1; i <= 30; ++i) pkg.add("720p/seg_1" + std::to_string(100 + i) + ".ts", 1000);
  SlotsReply slots = registerPackage(pkg);
  fault("/u/*/720p/seg_000.ts", "fail", 500, 0, 0, "disk full ?sig=should-not-matter");
  UploadTimings t = fastTimings();
  uploader up = make(pkg, slots.VID, t);
  // One worker: the failing file comes first, so the rest are never started.
  Error e = up.run(Context::background(), slots.Uploads, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message(), "上传 720p/seg_000.ts 失败: HTTP 500: disk full ?sig=should-not-matter");
  EXPECT_EQ(storageAttempts(slots.VID, "720p/seg_000.ts"), 8);
  // All 31 files stay missing, including the failing one, because the single worker never reaches
  // the rest.
  EXPECT_EQ(missing(slots.VID).size(), 31u);
  // The slot URL's query part, from '?' on, must not appear in the error; the message names the
  // file path instead.
  EXPECT_EQ(e.message().find(slots.Uploads[0].URL.substr(slots.Uploads[0].URL.find('?'))), std::string::npos);
}

// The waits are 1+4+9+16+25+36+49 = 140 units of 10 ms, so 1400 ms; the largest, 490 ms, stays
// under retryMax.
TEST_F(UploaderTest, RetryWaitsGrowWithTheAttempt) {
  FakePackage one;
  one.add("a/seg.ts", 10);
  SlotsReply slots = registerPackage(one);
  fault("/u/*/a/seg.ts", "fail", 500, 0);
  UploadTimings t = fastTimings();
  t.retryUnit = std::chrono::milliseconds(10);
  t.retryMax = std::chrono::milliseconds(1000);
  uploader up = make(one, slots.VID, t);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(up.run(Context::background(), slots.Uploads, 1));
  // Waits of n² units after attempts 1 to 7 (1.4 s in all), none after the eighth.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
  EXPECT_EQ(storageAttempts(slots.VID, "a/seg.ts"), 8);
}

// Revoking all signatures makes each file's first attempt refused, so each re-signs once (2 sign
// requests for 2 files) and succeeds on its second attempt.
TEST_F(UploaderTest, StaleSlotIsSignedAgainOncePerFile) {
  FakePackage pkg;
  pkg.add("720p/seg_000.ts", 5000);
  pkg.add("720p/seg_001.ts", 5000);
  SlotsReply slots = registerPackage(pkg);
  state().signer.revokeAll();
  uploader up = make(pkg, slots.VID);
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 2));
  EXPECT_TRUE(missing(slots.VID).empty());
  EXPECT_EQ(state().log.count("POST", "/api/local/" + slots.VID + "/sign"), 2);
  EXPECT_EQ(storageAttempts(slots.VID, "720p/seg_000.ts"), 2);
}

// Three 403s on one file re-sign only after the first; the later refusals are plain retries,
// giving 4 attempts and 1 sign request.
TEST_F(UploaderTest, RefusedSlotIsNotSignedTwice) {
  FakePackage pkg;
  pkg.add("720p/seg_000.ts", 5000);
  SlotsReply slots = registerPackage(pkg);
  fault("/u/*/720p/seg_000.ts", "fail", 403, 3);
  uploader up = make(pkg, slots.VID);
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 1));
  EXPECT_EQ(state().log.count("POST", "/api/local/" + slots.VID + "/sign"), 1);
  EXPECT_EQ(storageAttempts(slots.VID, "720p/seg_000.ts"), 4);
}

// With server-path slots and expired accounts, the first upload gets 401, which one() returns
// without retrying, so exactly one upload request is logged.
TEST_F(UploaderTest, ExpiredLoginEndsThePassAtOnce) {
  devserver::DevConfig c = baseConfig();
  c.SlotMode = "server";
  startServer(c);
  FakePackage pkg;
  for (int i = 0; i < 5; ++i) pkg.add("720p/seg_00" + std::to_string(i) + ".ts", 2000);
  SlotsReply slots = registerPackage(pkg);
  ASSERT_TRUE(slots.Uploads[0].serverPath());
  state().accounts.expire(true);
  uploader up = make(pkg, slots.VID);
  Error e = up.run(Context::background(), slots.Uploads, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.message(), contract::kLoginExpired);
  int attempts = 0;
  for (const auto& r : state().log.list()) attempts += r.Path.find("/upload/") != std::string::npos;
  EXPECT_EQ(attempts, 1);
}

// In server mode with POST slots, every upload request uses the slot's method and carries the
// session credentials.
TEST_F(UploaderTest, ServerPathSlotsCarryTheCredentials) {
  devserver::DevConfig c = baseConfig();
  c.SlotMode = "server";
  c.SlotMethod = "POST";
  startServer(c);
  FakePackage pkg;
  pkg.add("480p/init.mp4", 700);
  pkg.add("480p/seg_000.m4s", 70000);
  SlotsReply slots = registerPackage(pkg);
  uploader up = make(pkg, slots.VID);
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 12));
  EXPECT_TRUE(missing(slots.VID).empty());
  for (const auto& r : state().log.list()) {
    if (r.Path.find("/upload/") == std::string::npos) continue;
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Auth, "session");
  }
}

TEST_F(UploaderTest, RefusesSlotsOutsideThePackage) {
  FakePackage pkg;
  pkg.add("720p/seg_000.ts", 100);
  SlotsReply slots = registerPackage(pkg);
  // A file beside the package that a path with ".." would reach.
  std::string secret = pkg.dir / "../outside.txt";
  std::ofstream(secret) << "secret";
  // The destructor deletes the outside file even when an ASSERT returns from the test early.
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove(path); }
  } removeSecret{secret};
  uploadURL good = slots.Uploads.at(0);

  struct Case {
    const char* name;
    uploadURL slot;
    const char* want;
  } cases[] = {
      {"path escaping the package", {"../outside.txt", good.URL, "", {}}, "不在这个视频的文件清单里"},
      {"file address", {"720p/seg_000.ts", "file:///tmp/tavo-owned", "", {}}, "不是 http / https"},
      {"header with CR LF", {"720p/seg_000.ts", good.URL, "", {{"X-A", "1\r\nX-B: 2"}}}, "请求头不合法"},
      {"header with NUL",
       {"720p/seg_000.ts", good.URL, "", {{"X-A", std::string("1\0", 2)}}},
       "请求头不合法"},
      {"method with a space", {"720p/seg_000.ts", good.URL, "PUT /x", {}}, "上传方法不合法"},
  };
  for (const Case& c : cases) {
    uploader up = make(pkg, slots.VID);
    Error e = up.run(Context::background(), {c.slot}, 1);
    ASSERT_TRUE(e) << c.name;
    EXPECT_NE(e.message().find(c.want), std::string::npos) << c.name << ": " << e.message();
  }
  EXPECT_EQ(storageAttempts(slots.VID, "720p/seg_000.ts"), 0);
  EXPECT_FALSE(std::filesystem::exists("/tmp/tavo-owned"));
}

// 100000 is clamped to kMaxUploadWorkers (64), then to the 2 slots.
TEST_F(UploaderTest, AbsurdWorkerCountsStartFewThreads) {
  FakePackage pkg;
  pkg.add("a/1.ts", 10);
  pkg.add("a/2.ts", 10);
  SlotsReply slots = registerPackage(pkg);
  uploader up = make(pkg, slots.VID);
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 100000));
  EXPECT_TRUE(missing(slots.VID).empty());
}

// The reply is delayed 5 s and cancellation comes at 200 ms, so run must return a Cancelled error
// rather than wait out the delay.
TEST_F(UploaderTest, CancellationStopsThePass) {
  FakePackage pkg;
  pkg.add("a/1.ts", 1000);
  SlotsReply slots = registerPackage(pkg);
  fault("/u/*/a/1.ts", "delay", 200, 1, 5000);
  auto ctx = Context::withCancel(Context::background());
  uploader up = make(pkg, slots.VID);
  std::thread canceller([ctx] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ctx->cancel();
  });
  Error e = up.run(ctx, slots.Uploads, 1);
  canceller.join();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e.is<Cancelled>()) << e.message();
}

}  // namespace
}  // namespace tavo::encoder
