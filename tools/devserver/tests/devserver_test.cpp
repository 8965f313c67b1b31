/*
 * Tests the dev server's pieces that need no listener: fault pattern matching and counting, slot
 * signature checks, package path rules and config loading. Each test builds its own object and
 * checks table cases or a sequence of calls against fixed expectations.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tools/devserver/dev_config.h"
#include "tools/devserver/fault_plan.h"
#include "tools/devserver/slot_signer.h"
#include "tools/devserver/video_store.h"

namespace tavo::devserver {
namespace {

TEST(FaultPlanTest, GlobsAndCounts) {
  struct Case {
    const char* pattern;
    const char* path;
    bool want;
  } cases[] = {
      {"/u/*/720p/seg_000.ts", "/u/v1/720p/seg_000.ts", true},
      {"/u/*/720p/*", "/u/v1/720p/seg_9.ts", true},
      {"/u/*/720p/*", "/u/v1/1080p/seg_9.ts", false},
      {"/api/local/*/sign", "/api/local/v1/sign", true},
      {"/api/local/init", "/api/local/init/x", false},
      {"*", "/anything", true},
  };
  // A pattern must cover the whole path: "*" stands in for a part such as "v1", "/api/local/init"
  // does not match a longer path, and a lone "*" matches "/anything".
  for (const Case& c : cases)
    EXPECT_EQ(FaultPlan::matches(c.pattern, c.path), c.want) << c.pattern << " " << c.path;

  FaultPlan plan;
  Fault twice;
  twice.Path = "/a";
  twice.Times = 2;
  twice.Method = "PUT";
  plan.add(twice);
  // A fault limited to PUT is never taken by a GET, and Times 2 lets exactly two takes succeed
  // before the third finds nothing.
  EXPECT_FALSE(plan.take("GET", "/a"));
  EXPECT_TRUE(plan.take("PUT", "/a"));
  EXPECT_TRUE(plan.take("PUT", "/a"));
  EXPECT_FALSE(plan.take("PUT", "/a"));
}

TEST(SlotSignerTest, SignaturesGoStale) {
  SlotSigner signer(3600);
  SlotGrant g{"PUT", "v1", "720p/seg_000.ts", "video/mp2t"};
  // The parser splits "expires=…&gen=…&sig=…" at each & and =, which is enough for the three keys
  // that sign emits.
  auto parts = [](const std::string& query) {
    std::map<std::string, std::string> out;
    std::size_t pos = 0;
    while (pos < query.size()) {
      std::size_t amp = query.find('&', pos), eq = query.find('=', pos);
      if (amp == std::string::npos) amp = query.size();
      out[query.substr(pos, eq - pos)] = query.substr(eq + 1, amp - eq - 1);
      pos = amp + 1;
    }
    return out;
  };
  auto q = parts(signer.sign(g));
  EXPECT_TRUE(signer.valid(g, q["expires"], q["gen"], q["sig"]));
  SlotGrant otherFile = g;
  otherFile.Path = "720p/seg_001.ts";
  EXPECT_FALSE(signer.valid(otherFile, q["expires"], q["gen"], q["sig"]));
  SlotGrant otherType = g;
  otherType.ContentType = "text/html";
  EXPECT_FALSE(signer.valid(otherType, q["expires"], q["gen"], q["sig"]));
  // A far-future expiry is still refused because the MAC covers expires, so changing it breaks the
  // signature.
  EXPECT_FALSE(signer.valid(g, "99999999999", q["gen"], q["sig"]));
  signer.revokeAll();
  EXPECT_FALSE(signer.valid(g, q["expires"], q["gen"], q["sig"]));

  // A TTL of -1 puts expires one second before the time of signing, so valid refuses it at the
  // expiry check.
  SlotSigner expired(-1);
  auto old = parts(expired.sign(g));
  EXPECT_FALSE(expired.valid(g, old["expires"], old["gen"], old["sig"]));
}

TEST(VideoStoreTest, PackagePathsStayInsideTheVideo) {
  for (std::string good : {"720p/seg_000.ts", "cover.jpg", "thumbs/sheet 1.jpg"})
    EXPECT_TRUE(VideoStore::packagePath(good)) << good;
  // The rejected paths are: empty, absolute, parent steps, an empty segment, a trailing slash, a
  // "." segment, a backslash and a newline.
  for (std::string bad : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "a/", "./a", "a\\b", "a\nb"})
    EXPECT_FALSE(VideoStore::packagePath(bad)) << bad;
}

TEST(DevConfigTest, AccountsAreRequiredAndNothingIsBuiltIn) {
  char tmpl[] = "/tmp/tavo-devserver-test-XXXXXX";
  ASSERT_NE(::mkstemp(tmpl), -1);
  // Each std::ofstream(tmpl) truncates the file, so each load reads only its own JSON. Loading
  // fails with no accounts, succeeds with one named account that has a session (keeping 422 and
  // filling in a "transcode" setting), and fails for an account without a session.
  std::ofstream(tmpl) << R"({"slot_mode":"storage"})";
  EXPECT_FALSE(loadDevConfig(tmpl).ok());
  std::ofstream(tmpl) << R"({"accounts":[{"name":"a","session":"s"}],"missing_status":422})";
  Result<DevConfig> c = loadDevConfig(tmpl);
  ASSERT_TRUE(c.ok()) << c.error().message();
  EXPECT_EQ(c->MissingStatus, 422);
  EXPECT_TRUE(c->Settings.contains("transcode"));
  std::ofstream(tmpl) << R"({"accounts":[{"name":"a"}]})";
  EXPECT_FALSE(loadDevConfig(tmpl).ok());
  ::unlink(tmpl);
}

}  // namespace
}  // namespace tavo::devserver
