// Links that lead to the computer itself or its neighbours through addresses the address table
// calls public: the agent's own global addresses and the rest of its link's prefix, on our own
// client and on the road of ffmpeg and yt-dlp through the filtering proxy.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/testing/dash_parts.h"
#include "internal/encoder/fetch/testing/neighbour_rig.h"
#include "internal/encoder/fetch/testing/public_namespace.h"
#include "internal/encoder/fetch/tests/media_site.h"

namespace tavo::encoder {
namespace {

namespace fs = std::filesystem;
using test::NeighbourRig;

TEST(OwnNetworkTest, RunsTheInsideTestsBesideANeighbour) {
  test::runInsidePublicNamespace("OwnNetworkInside*");
}

// The same as an ordinary user (the case above runs as root where the tests do).
TEST(OwnNetworkTest, HoldsForAnOrdinaryUser) {
  if (test::insidePublicNamespace()) GTEST_SKIP();
  if (::geteuid() != 0) GTEST_SKIP() << "the case above already runs as an ordinary user";
  if (!test::publicNamespacesWork()) GTEST_SKIP() << "no user namespaces here";
  const std::string cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                          fs::read_symlink("/proc/self/exe").string() +
                          " --gtest_filter=OwnNetworkTest.RunsTheInsideTestsBesideANeighbour";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

int port(const test::MediaSite& site) {
  const std::string origin = site.origin();
  return std::stoi(origin.substr(origin.rfind(':') + 1));
}

std::string at(const std::string& host, int port, const std::string& path) {
  const bool v6 = host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + path;
}

class OwnNetworkInsideTest : public test::FetchTest {
 protected:
  void SetUp() override {
    if (!test::insidePublicNamespace()) GTEST_SKIP() << "runs inside the namespace only";
    FetchTest::SetUp();
    if (!own_) {
      ASSERT_TRUE(test::publicRig().ok()) << "the two namespaces could not be joined";
      // A service of the computer listening on every address, and one of the neighbour's.
      own_.emplace("::");
      own_->page("/secret.m4v", test::Media::get().mp4, "video/mp4");
      ASSERT_TRUE(test::publicRig().onTheOtherSide([&] { neighbour_.emplace("::"); }));
      neighbour_->page("/secret.m4v", test::Media::get().mp4, "video/mp4");
      site_.emplace(NeighbourRig::kSiteV6);
      siteV4_.emplace(NeighbourRig::kSiteV4);
    }
  }

  // Links to the computer and its neighbour that the address table calls public.
  std::vector<std::string> privateLinks(const std::string& path) {
    return {at(NeighbourRig::kOwnV6, port(*own_), path), at(NeighbourRig::kOwnV4, port(*own_), path),
            at(std::string("::ffff:") + NeighbourRig::kOwnV4, port(*own_), path),
            at(NeighbourRig::kNeighbourV6, port(*neighbour_), path),
            at(NeighbourRig::kNeighbourV4, port(*neighbour_), path)};
  }

  int privateRequests() const { return own_->requests() + neighbour_->requests(); }

  static std::optional<test::MediaSite> own_;
  static std::optional<test::MediaSite> neighbour_;
  static std::optional<test::MediaSite> site_;
  static std::optional<test::MediaSite> siteV4_;
};

std::optional<test::MediaSite> OwnNetworkInsideTest::own_;
std::optional<test::MediaSite> OwnNetworkInsideTest::neighbour_;
std::optional<test::MediaSite> OwnNetworkInsideTest::site_;
std::optional<test::MediaSite> OwnNetworkInsideTest::siteV4_;

TEST_F(OwnNetworkInsideTest, OurClientRefusesTheComputerAndItsNeighbours) {
  for (const std::string& link : privateLinks("/secret.m4v")) {
    SCOPED_TRACE(link);
    SetUp();
    auto r = Fetch(Context::background(), publicOptions(link));
    ASSERT_FALSE(r.ok()) << r->Path;
    EXPECT_TRUE(r.error().message().starts_with("打开链接失败: 不允许连接内网地址 ")) << r.error().message();
  }
  EXPECT_EQ(privateRequests(), 0) << "a public-only fetch reached the computer or its neighbour";
  // The Internet beyond the router is still reached, by either family.
  for (test::MediaSite* site : {&*site_, &*siteV4_}) {
    SetUp();
    auto r = Fetch(Context::background(), publicOptions(site->url("/clip.mp4")));
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(test::readFile(r->Path), test::Media::get().mp4);
  }
}

TEST_F(OwnNetworkInsideTest, FfmpegAndYtdlpThroughTheProxyRefuseTheComputerAndItsNeighbours) {
  const std::string mpd = test::readFile(test::Media::get().dashDir / "manifest.mpd");
  int n = 0;
  for (const std::string& base : privateLinks("/")) {
    SCOPED_TRACE(base);
    const std::string name = "/p" + std::to_string(n++);
    site_->page(name + ".m3u8", test::playlistWithSegmentsAt(base + "hls/"), "application/vnd.apple.mpegurl");
    // A page only yt-dlp reads: the page search ignores a DASH manifest.
    site_->page(name + ".mpd", test::manifestWithBases(mpd, base + "dash/", base + "dash/"),
                "application/dash+xml");
    site_->page(name, test::dashPageHtml("W", name + ".mpd"));
    SetUp();
    EXPECT_FALSE(Fetch(Context::background(), publicOptions(site_->url(name + ".m3u8"))).ok());
    SetUp();
    auto o = publicOptions(site_->url(name));
    o.YTDLP = "/usr/bin/yt-dlp";
    auto viaYtdlp = Fetch(Context::background(), o);
    EXPECT_FALSE(viaYtdlp.ok()) << viaYtdlp->Path;
  }
  EXPECT_EQ(privateRequests(), 0) << "ffmpeg or yt-dlp reached the computer or its neighbour";

  // The genuine stream and page of the site still come through both.
  SetUp();
  auto stream = Fetch(Context::background(), publicOptions(site_->url("/hls/index.m3u8")));
  ASSERT_TRUE(stream.ok()) << stream.error().message();
  EXPECT_GT(fs::file_size(stream->Path), 0u);
  site_->page("/genuine.mpd", test::manifestWithBases(mpd, "@/dash/", "@/dash/"), "application/dash+xml");
  site_->page("/genuine", test::dashPageHtml("G", "/genuine.mpd"));
  SetUp();
  auto o = publicOptions(site_->url("/genuine"));
  o.YTDLP = "/usr/bin/yt-dlp";
  auto page = Fetch(Context::background(), o);
  ASSERT_TRUE(page.ok()) << page.error().message();
  EXPECT_TRUE(fs::path(page->Path).filename().string().starts_with("ytdl."));
}

}  // namespace
}  // namespace tavo::encoder
