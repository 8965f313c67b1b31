// A link task stopped while the server holds its complete call, which the server then carries out: the task
// run again confirms its saved registration before any duplicate check and ends done with that video. Link
// tasks only reach public addresses, so the test runs inside a namespace with a public address of its own.
#include <gtest/gtest.h>

#include "internal/encoder/device/tests/public_agent_fixture.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/platform/base/file_io.h"

namespace tavo::encoder {
namespace {

using test::eventually;

constexpr auto kResumeWait = std::chrono::seconds(90);

TEST(UrlTaskResumeNamespaceTest, RunsTheInsideTestsInANamespace) {
  test::runInsidePublicNamespace("UrlTaskResumeInside*");
}

class UrlTaskResumeInsideTest : public test::PublicAgentFixture {
 protected:
  test::TempDir media_;
};

TEST_F(UrlTaskResumeInsideTest, StoppedDuringCompleteEndsDoneWhenRunAgain) {
  ASSERT_TRUE(test::makeClip(media_ / "clip.mp4", 2));
  auto clip = tavo::readFile(media_ / "clip.mp4");
  ASSERT_TRUE(clip.ok());
  test::RawHttpServer site(
      [&](const test::RawRequest&, test::RawConn& c) { c.reply(200, "video/mp4", *clip); },
      test::kPublicTestHost);
  const std::string link = site.url("/clip.mp4");
  fault("/api/local/*/complete", "delay", 200, 1, 2000);
  queue({{"id", "r1"}, {"kind", "url"}, {"url", link}});
  startAgent();
  // The fault is used up when the call arrives: from then on the server holds it.
  ASSERT_TRUE(eventually([&] { return state().faults.list().empty(); }, kResumeWait));
  stopAgent();
  ASSERT_EQ(taskLines("r1").back()["state"], "paused") << taskLines("r1").back();
  ASSERT_EQ(state().store.all().size(), 1u);
  const std::string vid = state().store.all().front().VID;
  ASSERT_TRUE(eventually([&] { return state().log.count("POST", "/api/local/" + vid + "/complete") == 1; }));
  ASSERT_EQ(state().store.get(vid)->Status, "complete");

  queue({{"id", "r2"}, {"kind", "url"}, {"url", link}});
  startAgent();
  ASSERT_TRUE(eventually([&] { return finished("r2"); }, kResumeWait));
  Event done = taskLines("r2").back();
  EXPECT_EQ(done["state"], "done") << done;
  EXPECT_EQ(done["vid"], vid);
  EXPECT_EQ(state().store.all().size(), 1u);
  EXPECT_EQ(state().log.count("POST", "/api/local/init"), 1);
  EXPECT_EQ(site.requests(), 1);  // the saved download was used again
  EXPECT_TRUE(std::filesystem::is_empty(work_.path()));
}

}  // namespace
}  // namespace tavo::encoder
