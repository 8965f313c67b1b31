#include "internal/encoder/server/job_endpoints.h"

#include <gtest/gtest.h>

#include "internal/encoder/server/errors.h"
#include "internal/encoder/testing/dev_fixture.h"

namespace tavo::encoder {
namespace {

using test::DevFixture;
using test::EventLog;
using test::FakePackage;
using test::fastTimings;

class JobEndpointsTest : public DevFixture {};

TEST_F(JobEndpointsTest, SettingsReplyDecodes) {
  Result<ServerConfig> c = fetchSettings(Context::background(), client_);
  ASSERT_TRUE(c.ok()) << c.error().message();
  EXPECT_GE(c->Transcode.HLSTime, 1);
  EXPECT_FALSE(c->Transcode.Renditions.empty());
  EXPECT_FALSE(c->HasWatermarkImage);
}

TEST_F(JobEndpointsTest, RegistrationUploadAndCompletionWithMissingFiles) {
  FakePackage pkg;
  pkg.add("720p/seg_000.ts", 3000);
  pkg.add("720p/seg_001.ts", 3000);
  pkg.add("cover.jpg", 500);
  SlotsReply slots = registerPackage(pkg);
  ASSERT_EQ(slots.Uploads.size(), 3u);
  // check() yields an empty Error for a valid slot, so every slot the server hands out must pass
  // its own validation.
  for (const uploadURL& u : slots.Uploads) EXPECT_FALSE(u.check());

  // The dropped upload still gets a success reply, so run() below reports no error; the loss only
  // shows when completion is asked for.
  fault("/u/*/720p/seg_001.ts", "drop");  // accepted but lost
  EventLog events;
  uploader up(client_, slots.VID, pkg.dir.path(), pkg.sizes, events.sink(), pkg.bytes, 3, fastTimings());
  ASSERT_FALSE(up.run(Context::background(), slots.Uploads, 12));

  // Completion is refused with 409, and the APIError carries the exact paths the server never
  // received; the message counts them ("1 个文件").
  Result<CompleteReply> first = completeVideo(Context::background(), client_, slots.VID, Completion{});
  ASSERT_FALSE(first.ok());
  const APIError* api = first.error().find<APIError>();
  ASSERT_NE(api, nullptr);
  EXPECT_EQ(api->Status, 409);
  EXPECT_EQ(api->Missing, std::vector<std::string>{"720p/seg_001.ts"});
  EXPECT_EQ(first.error().message(), "服务器返回 409：还有 1 个文件没有收到");

  // Only the missing paths are signed again, so exactly one new slot comes back.
  Result<std::vector<uploadURL>> again = signPaths(Context::background(), client_, slots.VID, api->Missing);
  ASSERT_TRUE(again.ok()) << again.error().message();
  ASSERT_EQ(again->size(), 1u);
  // The new pass is sized to the single missing 3000-byte segment.
  up.startPass(3000, 1);
  ASSERT_FALSE(up.run(Context::background(), *again, 12));
  Result<CompleteReply> done = completeVideo(Context::background(), client_, slots.VID, Completion{});
  ASSERT_TRUE(done.ok()) << done.error().message();
  // The title echoes the one that registerPackage sent.
  EXPECT_EQ(done->Title, "测试视频");
}

TEST_F(JobEndpointsTest, ConfirmationSaysWhetherARegistrationLives) {
  FakePackage pkg;
  pkg.add("a/1.ts", 10);
  SlotsReply slots = registerPackage(pkg);
  // A live registration confirms with an empty Error.
  EXPECT_FALSE(confirmVideo(Context::background(), client_, slots.VID));

  // A 429 on the sign path makes confirmation fail without saying the registration is gone.
  fault("/api/local/" + slots.VID + "/sign", "fail", 429);
  Error busy = confirmVideo(Context::background(), client_, slots.VID);
  ASSERT_TRUE(busy);
  EXPECT_FALSE(isRefusal(busy));  // a full server says nothing about the registration

  // After an abort, and for an id that was never registered, confirmation fails as a refusal.
  abortVideo(client_, slots.VID);
  Error gone = confirmVideo(Context::background(), client_, slots.VID);
  ASSERT_TRUE(gone);
  EXPECT_TRUE(isRefusal(gone)) << gone.message();
  EXPECT_TRUE(isRefusal(confirmVideo(Context::background(), client_, "v-never-made")));
}

TEST_F(JobEndpointsTest, DuplicateCheckClaimsRenewsAndReleases) {
  // The last field is Force, which starts false; the 32-character fingerprint is what the claims
  // are keyed on.
  PrecheckForm form{"ffffffffffffffffffffffffffffffff", 10, 1.5, "片", "pc-1", "一号机", false};
  Result<PrecheckReply> first = precheck(Context::background(), client_, form, PrecheckKind::kCheck);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->Action, "ok");

  PrecheckForm other = form;
  other.ClientID = "pc-2";
  // A second client with the same fingerprint is warned, and the warning names the first machine.
  Result<PrecheckReply> warned = precheck(Context::background(), client_, other, PrecheckKind::kCheck);
  ASSERT_TRUE(warned.ok());
  EXPECT_EQ(warned->Action, "warn");
  EXPECT_NE(warned->Message.find("一号机"), std::string::npos);

  // The last check holds the claim; its release frees the file for everyone.
  EXPECT_TRUE(precheck(Context::background(), client_, other, PrecheckKind::kRelease).ok());
  // After the release the first client's check is clear again.
  EXPECT_EQ(precheck(Context::background(), client_, form, PrecheckKind::kCheck)->Action, "ok");
  // Marking the fingerprint as an existing video turns a check into a stop of kind "exists".
  state().duplicates.keep(form.Fingerprint, "老片");
  Result<PrecheckReply> stop = precheck(Context::background(), client_, form, PrecheckKind::kCheck);
  ASSERT_TRUE(stop.ok());
  EXPECT_EQ(stop->Action, "stop");
  EXPECT_EQ(stop->StopKind, "exists");
  // Force lets a check through an existing video, but a renew still stops.
  form.Force = true;
  EXPECT_EQ(precheck(Context::background(), client_, form, PrecheckKind::kCheck)->Action, "ok");
  EXPECT_EQ(precheck(Context::background(), client_, form, PrecheckKind::kRenew)->Action, "stop");
}

TEST_F(JobEndpointsTest, LinkParserAnswers) {
  // The parse map answers known pages; an unknown page yields an ok reply with an empty URL rather
  // than an error.
  state().config.Parse["https://page.example/1"] = {"https://cdn.example/1.mp4", "第一集"};
  Result<ParseReply> known = parseLink(Context::background(), client_, "https://page.example/1");
  ASSERT_TRUE(known.ok());
  EXPECT_EQ(known->URL, "https://cdn.example/1.mp4");
  EXPECT_EQ(known->Title, "第一集");
  EXPECT_EQ(parseLink(Context::background(), client_, "https://page.example/2")->URL, "");
}

}  // namespace
}  // namespace tavo::encoder
