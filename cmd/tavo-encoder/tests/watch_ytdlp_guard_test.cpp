// Link tasks of the built tavo-encoder's `watch` whose public pages lead yt-dlp around its
// --proxy: a smuggled per-request proxy (none, or one of the local network), an ftp format, a name
// of the computer itself; or plainly an address the address table calls public that is the
// computer's own or a neighbour's on its link. yt-dlp runs in a network of its own whose only way
// out is the filtering proxy, and the proxy and the encoder's own client refuse the computer and
// its link, so the servers of the computer and of the local network see no connection at all, and
// a genuine public page is still done and verified. Inside a namespace with a private address of
// its own and a "global" one beside a neighbour on its link.
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cmd/tavo-encoder/tests/watch_fixture.h"
#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/fetch/testing/ftp_server.h"
#include "internal/encoder/fetch/testing/neighbour_rig.h"
#include "internal/encoder/fetch/testing/public_namespace.h"
#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/encoder/testing/clip.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/base/url_escape.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::cmd {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string readAll(const std::string& path) {
  auto text = tavo::readFile(path);
  return text ? *text : std::string();
}

// `url` with yt-dlp's smuggled data setting the per-request proxy of its requests.
std::string smuggled(const std::string& url, const std::string& proxy) {
  const Json data = {{"http_headers", {{"Ytdl-request-proxy", proxy}}}};
  return url + "#__youtubedl_smuggle=" + queryEscape(data.dump());
}

// A page whose only video is a schema.org VideoObject with this content link.
std::string jsonLdPage(const std::string& title, const std::string& contentUrl) {
  const Json object = {{"@context", "https://schema.org"},
                       {"@type", "VideoObject"},
                       {"name", title},
                       {"contentUrl", contentUrl}};
  return "<html><head><title>" + title + "</title><script type=\"application/ld+json\">" + object.dump() +
         "</script></head><body></body></html>";
}

TEST(WatchYtdlpGuardNamespaceTest, RunsTheInsideTestsInANamespace) {
  test::runInsidePublicNamespace("WatchYtdlpGuardInside*", {.withPrivateHost = true});
}

class WatchYtdlpGuardInsideTest : public test::WatchFixture {
 protected:
  void SetUp() override {
    if (!test::insidePublicNamespace()) GTEST_SKIP() << "runs inside the namespace only";
    WatchFixture::SetUp();
  }
  void configure(devserver::DevConfig& c) override {
    c.Verify = true;
    c.FFmpeg = test::kFFmpegPath;
  }
};

TEST_F(WatchYtdlpGuardInsideTest, PrivateServersSeeNoConnectionAndPublicPagesAreDone) {
  // A private clip on a web and an FTP server of the computer itself and of the local network.
  const std::string secret = root() + "/secret.mp4", genuine = root() + "/genuine.mp4";
  ASSERT_TRUE(test::makeClip(secret, 1));
  ASSERT_TRUE(test::makeClip(genuine, 2));
  const std::string secretBytes = readAll(secret);
  auto serveSecret = [&](const test::RawRequest& r, test::RawConn& c) {
    // Plain requests, and those made to it as a proxy.
    if (r.target.ends_with("/secret.mp4")) return c.reply(200, "video/mp4", secretBytes);
    c.reply(404, "text/plain", "not found");
  };
  test::RawHttpServer localWeb(serveSecret, "127.0.0.1");
  test::RawHttpServer privateWeb(serveSecret, test::kPrivateTestHost);
  test::FtpServer localFtp({{"/secret.mp4", secretBytes}}, "127.0.0.1");
  test::FtpServer privateFtp({{"/secret.mp4", secretBytes}}, test::kPrivateTestHost);
  // A service of the computer on all its addresses, and one of the neighbour's.
  test::RawHttpServer ownWeb(serveSecret, "::");
  std::optional<test::RawHttpServer> neighbourWeb;
  ASSERT_TRUE(test::publicRig().onTheOtherSide([&] { neighbourWeb.emplace(serveSecret, "::"); }));
  auto at = [](const std::string& host, int port) {
    return "http://" + host + ":" + std::to_string(port) + "/secret.mp4";
  };
  using Rig = test::NeighbourRig;
  const std::map<std::string, std::string> onTheLink = {
      {"/own-v6", at("[" + std::string(Rig::kOwnV6) + "]", ownWeb.port())},
      {"/own-v4", at(Rig::kOwnV4, ownWeb.port())},
      {"/neighbour-v6", at("[" + std::string(Rig::kNeighbourV6) + "]", neighbourWeb->port())},
      {"/neighbour-v4", at(Rig::kNeighbourV4, neighbourWeb->port())},
  };

  std::map<std::string, std::string> pages;
  const std::string genuineBytes = readAll(genuine);
  test::RawHttpServer site(
      [&](const test::RawRequest& r, test::RawConn& c) {
        if (r.target == "/clip.mp4") return c.reply(200, "video/mp4", genuineBytes);
        if (auto it = pages.find(r.target); it != pages.end()) return c.reply(200, "text/html", it->second);
        c.reply(404, "text/plain", "not found");
      },
      test::kPublicTestHost);
  const std::string localPort = std::to_string(localWeb.port());
  std::map<std::string, std::string> hostile = {
      {"/local", smuggled(localWeb.url("/secret.mp4"), "__noproxy__")},
      {"/private", smuggled(privateWeb.url("/secret.mp4"), "__noproxy__")},
      {"/by-name", smuggled("http://localhost:" + localPort + "/secret.mp4", "__noproxy__")},
      {"/private-proxy", smuggled(site.url("/elsewhere/secret.mp4"), privateWeb.url(""))},
      {"/ftp-local", localFtp.url("/secret.mp4")},
      {"/ftp-private", privateFtp.url("/secret.mp4")},
  };
  std::map<std::string, std::string> direct;  // tasks whose link is the address itself
  for (const auto& [path, link] : onTheLink) {
    hostile[path] = link;
    direct["direct" + path] = link;
  }
  for (const auto& [path, link] : hostile) pages[path] = jsonLdPage("私片", link);
  pages["/genuine"] = jsonLdPage("正片", site.url("/clip.mp4"));

  for (const auto& [path, link] : hostile)
    state().devices.queueTask(kDevice, {{"id", path}, {"kind", "url"}, {"url", site.url(path)}});
  for (const auto& [id, link] : direct)
    state().devices.queueTask(kDevice, {{"id", id}, {"kind", "url"}, {"url", link}});
  state().devices.queueTask(kDevice, {{"id", "genuine"}, {"kind", "url"}, {"url", site.url("/genuine")}});

  auto child =
      startWatch(test::kFFmpegPath, {}, {"-" + std::string(contract::flag::kYTDLP), "/usr/bin/yt-dlp"});
  std::size_t ended = 0;
  ASSERT_TRUE(readUntil(child, [&](const Json& e) {
    const std::string s = e.value("state", "");
    if (e["event"] == "rtask" && (s == "done" || s == "failed" || s == "paused")) ++ended;
    return ended == hostile.size() + direct.size() + 1;
  }));
  EXPECT_EQ(stop(child), 0);

  std::map<std::string, std::string> refused = hostile;
  refused.insert(direct.begin(), direct.end());
  for (const auto& [path, link] : refused) {
    SCOPED_TRACE(path + " " + link);
    const auto lines = taskLines(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["state"], "failed") << lines.back();
  }
  EXPECT_EQ(localWeb.connections(), 0);
  EXPECT_EQ(privateWeb.connections(), 0);
  EXPECT_EQ(localFtp.connections(), 0);
  EXPECT_EQ(privateFtp.connections(), 0);
  EXPECT_EQ(ownWeb.connections(), 0);
  EXPECT_EQ(neighbourWeb->connections(), 0);

  const auto done = taskLines("genuine");
  ASSERT_FALSE(done.empty());
  ASSERT_EQ(done.back()["state"], "done") << done.back();
  auto video = state().store.get(done.back()["vid"].get<std::string>());
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  EXPECT_EQ(state().store.all().size(), 1u);  // nothing of the private clip was registered
}

}  // namespace
}  // namespace tavo::cmd
