/*
 * Exercises the metadata routes of a started dev server over real HTTP, and its Base64 decoder.
 * Each fixture starts a server with two accounts: one holds meta.manage and the other only
 * video.upload. Requests are JSON posts carrying a session cookie. The tests cover ingesting a
 * film with people and Base64 images, ingesting it again with and without force, merging person
 * records, and the status codes for a missing permission, an unknown session and malformed bodies.
 * Results are read back from the replies, from the /dev/meta listing and its poster route, and
 * from the server's state directly.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "tools/devserver/dev_server.h"
#include "tools/devserver/meta_routes.h"

namespace tavo::devserver {
namespace {

using Json = nlohmann::ordered_json;

// "\x89PNG" and filler, as Base64.
const char* const kPngB64 = "iVBORw0KGgpBQUFBQUFBQQ==";

class MetaRoutesTest : public ::testing::Test {
 protected:
  // checkDevConfig and start report an error with a truthy value, so ASSERT_FALSE ends the test at
  // set-up when either fails. The client is built from apiURL() only after start().
  void SetUp() override {
    DevConfig config;
    config.Accounts.push_back({"editor", "editor-session", "", {"meta.manage"}, ""});
    config.Accounts.push_back({"uploader", "uploader-session", "", {"video.upload"}, ""});
    ASSERT_FALSE(checkDevConfig(config));
    server_ = std::make_unique<DevServer>(std::move(config));
    ASSERT_FALSE(server_->start());
    client_ = std::make_unique<httplib::Client>(server_->apiURL());
  }

  // When the request gets no response at all, status is set to 0 and a null Json is returned.
  // Parsing with exceptions off turns a non-JSON reply into a discarded value instead of throwing.
  Json post(const std::string& path, const Json& body, const std::string& session = "editor-session",
            int* status = nullptr) {
    httplib::Headers headers{{"Cookie", "tavo_session=" + session}};
    auto res = client_->Post(path, headers, body.dump(), "application/json");
    if (status) *status = res ? res->status : 0;
    return res ? Json::parse(res->body, nullptr, false) : Json();
  }

  std::unique_ptr<DevServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(MetaRoutesTest, IngestStoresTheFilmPeopleAndImagesOnce) {
  Json movie = {{"douban_id", "1234567"}, {"title", "测试电影"}, {"poster_b64", kPngB64}};
  Json people = Json::array({{{"douban_id", "1000001"}, {"name", "甲"}, {"photo_b64", kPngB64}},
                             {{"douban_id", "1000002"}, {"name", "乙"}, {"photo_b64", "bm90IGFuIGltYWdl"}},
                             {{"douban_id", "../x"}, {"name", "坏"}}});
  // For three people, the test expects two stored, one photo saved and two warnings. The third
  // person's id contains "../" and has no photo.
  Json reply = post("/api/meta/ingest", {{"movie", movie}, {"people", people}});
  EXPECT_EQ(reply["created"], true);
  EXPECT_EQ(reply["skipped"], false);
  EXPECT_EQ(reply["people"], 2);
  EXPECT_EQ(reply["photos"], 1);
  EXPECT_EQ(reply["poster"], true);
  EXPECT_EQ(reply["warnings"].size(), 2u);

  // Only known ids appear in "has", so the unknown second id is absent rather than false.
  EXPECT_EQ(post("/api/meta/has", {{"ids", {"1234567", "7654321"}}})["has"], Json({{"1234567", true}}));
  // The same film without force is skipped. With force=1 it is saved again but not newly created,
  // which is why the listing later shows two saves.
  EXPECT_EQ(post("/api/meta/ingest", {{"movie", movie}})["skipped"], true);
  EXPECT_EQ(post("/api/meta/ingest?force=1", {{"movie", movie}})["created"], false);

  auto listing = client_->Get("/dev/meta");
  ASSERT_TRUE(listing);
  Json list = Json::parse(listing->body);
  EXPECT_EQ(list["films"][0]["saves"], 2);
  // The listing leaves out the poster's Base64 and gives its decoded size, 16 bytes, instead. The
  // bytes themselves come from /dev/meta/poster/<id>.
  EXPECT_FALSE(list["films"][0]["record"].contains("poster_b64"));
  EXPECT_EQ(list["films"][0]["poster_bytes"], 16);
  auto poster = client_->Get("/dev/meta/poster/1234567");
  ASSERT_TRUE(poster);
  EXPECT_EQ(poster->body.substr(0, 4), "\x89PNG");
}

TEST_F(MetaRoutesTest, PeopleMergeWithoutLosingWhatIsKnown) {
  post("/api/meta/person",
       {{"people", {{{"douban_id", "1000001"}, {"name", "甲"}, {"gender", "男"}, {"photo_b64", kPngB64}}}}});
  // This second save sends an empty gender, a new birthday and no photo. The expectations below
  // require that an empty field keeps the known value, a new field is added, and the earlier photo
  // stays.
  Json reply = post(
      "/api/meta/person",
      {{"people", {{{"douban_id", "1000001"}, {"name", "甲"}, {"gender", ""}, {"birthday", "1970-01-01"}}}}});
  EXPECT_EQ(reply["people"], 1);
  EXPECT_EQ(reply["photos"], 0);
  Json person = server_->state().meta.listing()["people"][0];
  EXPECT_EQ(person["record"]["gender"], "男");
  EXPECT_EQ(person["record"]["birthday"], "1970-01-01");
  EXPECT_EQ(person["photo_bytes"], 16);
}

TEST_F(MetaRoutesTest, NeedsThePermissionAndAnObject) {
  struct Case {
    std::string path;
    std::string session;
    std::string body;
    int status;
  } cases[] = {
      {"/api/meta/has", "uploader-session", R"({"ids":[]})", 403},
      {"/api/meta/ingest", "uploader-session", R"({"movie":{"douban_id":"123"}})", 403},
      {"/api/meta/person", "nobody", R"({"people":[]})", 401},
      {"/api/meta/ingest", "editor-session", R"([1,2])", 400},
      {"/api/meta/ingest", "editor-session", R"({"movie":{"douban_id":"12"}})", 400},
      {"/api/meta/has", "editor-session", R"({"ids":"1234"})", 400},
  };
  for (const Case& c : cases) {
    httplib::Headers headers{{"Cookie", "tavo_session=" + c.session}};
    auto res = client_->Post(c.path, headers, c.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.path << " " << c.body;
  }
}

TEST(Base64Test, DecodesOnlyValidText) {
  EXPECT_EQ(decodeBase64("aGVsbG8="), "hello");
  EXPECT_EQ(decodeBase64("aGk="), "hi");
  EXPECT_EQ(decodeBase64("aGVsbG8h"), "hello!");
  // The rejected inputs are empty, seven characters without padding, a '$' inside, and an embedded
  // newline. Each must give an empty optional rather than partial output.
  for (std::string bad : {"", "aGVsbG8", "aGV$bG8=", "aGVs\nbG8="}) EXPECT_FALSE(decodeBase64(bad)) << bad;
}

}  // namespace
}  // namespace tavo::devserver
