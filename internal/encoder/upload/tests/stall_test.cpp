#include <gtest/gtest.h>

#include "internal/encoder/testing/dev_fixture.h"
#include "internal/encoder/upload/uploader.h"

namespace tavo::encoder {
namespace {

using test::DevFixture;
using test::EventLog;
using test::FakePackage;
using test::fastTimings;

// Stalls with limits of about a second; each case takes a few seconds.
class StallTest : public DevFixture {
 protected:
  void SetUp() override {
    devserver::DevConfig c = baseConfig();
    c.StorageRecvBuffer = 8192;  // a storage that stops reading fills the path quickly
    startServer(c);
  }
  EventLog events_;
};

TEST_F(StallTest, BodyThatStopsMovingIsCutAndRetriedQuickly) {
  FakePackage pkg;
  pkg.add("1080p/seg_000.ts", 24 << 20);
  SlotsReply slots = registerPackage(pkg);
  fault("/u/*/1080p/seg_000.ts", "stall", 0, 1, 20000);
  UploadTimings t = fastTimings();
  t.retryUnit = std::chrono::seconds(30);  // a plain failure would wait; a stall must not
  t.replyStall = std::chrono::seconds(60);
  uploader up(client_, slots.VID, pkg.dir.path(), pkg.sizes, events_.sink(), pkg.bytes, 1, t);
  auto start = std::chrono::steady_clock::now();
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 1));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(up.stallCount(), 1);
  auto logs = events_.named("log");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["msg"], "网络波动，上传卡住后已自动重连（第 1 次）");
  EXPECT_TRUE(state().store.get(slots.VID)->missing().empty());
}

TEST_F(StallTest, ReplyWaitHasItsOwnLongerLimit) {
  FakePackage pkg;
  pkg.add("720p/seg_000.ts", 4000);
  pkg.add("720p/seg_001.ts", 4000);
  SlotsReply slots = registerPackage(pkg);
  fault("/u/*/720p/seg_000.ts", "delay", 200, 1, 800);   // inside the reply limit
  fault("/u/*/720p/seg_001.ts", "delay", 200, 1, 6000);  // beyond it
  UploadTimings t = fastTimings();
  t.bodyStall = std::chrono::milliseconds(300);  // shorter than the first delay: must not apply
  t.replyStall = std::chrono::milliseconds(2000);
  uploader up(client_, slots.VID, pkg.dir.path(), pkg.sizes, events_.sink(), pkg.bytes, 2, t);
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 2));
  EXPECT_EQ(storageAttempts(slots.VID, "720p/seg_000.ts"), 1);
  EXPECT_EQ(up.stallCount(), 1);
  EXPECT_TRUE(state().store.get(slots.VID)->missing().empty());
}

}  // namespace
}  // namespace tavo::encoder
