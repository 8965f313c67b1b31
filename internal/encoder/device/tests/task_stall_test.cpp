// A link task whose download stalls fails with a text and the task behind it starts. Link tasks
// only reach public addresses, so the test runs inside a namespace with a public address of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "internal/encoder/device/tests/agent_fixture.h"
#include "internal/encoder/fetch/testing/public_namespace.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;
using test::eventually;

TEST(TaskStallNamespaceTest, RunsTheInsideTestsInANamespace) {
  test::runInsidePublicNamespace("TaskStallInside*");
}

class TaskStallInsideTest : public test::AgentFixture {
 protected:
  void SetUp() override {
    if (!test::insidePublicNamespace()) GTEST_SKIP() << "runs inside the namespace only";
    AgentFixture::SetUp();
  }
};

TEST_F(TaskStallInsideTest, AStalledLinkFailsAndTheNextTaskStarts) {
  // 64 KiB of a declared 10 MiB, then silence on an open connection; other paths are missing.
  std::atomic<bool> release{false};
  test::RawHttpServer site(
      [&](const test::RawRequest& r, test::RawConn& c) {
        if (!r.target.starts_with("/film.mp4")) return c.reply(404, "text/plain", "gone");
        c.write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: 10485760\r\n\r\n");
        c.write(std::string(64 << 10, 'v'));
        for (auto until = std::chrono::steady_clock::now() + 30s;
             !release && std::chrono::steady_clock::now() < until;)
          std::this_thread::sleep_for(5ms);
        c.close();
      },
      test::kPublicTestHost);
  queue({{"id", "u1"}, {"kind", "url"}, {"url", site.url("/film.mp4")}});
  queue({{"id", "u2"}, {"kind", "url"}, {"url", site.url("/next.mp4")}});
  WatchTimings t = test::quickTimings();
  t.pipeline.linkStall = 300ms;
  startAgent(options(), t);
  bool both = eventually([&] { return finished("u1") && finished("u2"); }, 60s);
  release = true;
  ASSERT_TRUE(both);
  EXPECT_EQ(taskLines("u1").back()["state"], "failed");
  EXPECT_EQ(taskLines("u1").back()["msg"], "下载中断: 1 秒内几乎没有收到数据（这个链接不支持断点续传）");
  EXPECT_EQ(taskLines("u2").back()["state"], "failed");
  EXPECT_EQ(taskLines("u2").back()["msg"], "链接返回 HTTP 404");
}

}  // namespace
}  // namespace tavo::encoder
