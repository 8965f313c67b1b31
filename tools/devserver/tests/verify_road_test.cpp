// The stand-in's check of an upload, reached the way a client reaches it: register the files,
// upload them to the slots, ask for the verification. The playlists come from the client, so
// one that names a file of the computer must be refused without that file being read.
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "internal/encoder/server/errors.h"
#include "internal/encoder/server/job_endpoints.h"
#include "internal/encoder/testing/clip.h"
#include "internal/encoder/testing/dev_fixture.h"
#include "internal/encoder/upload/uploader.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/json/record_writer.h"
#include "internal/platform/process/testing/media_tools.h"
#include "internal/transcode/content_key.h"
#include "internal/transcode/encode.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/testing/open_watch.h"
#include "tools/devserver/package_verifier.h"

namespace tavo::devserver {
namespace {

namespace fs = std::filesystem;

// A real package of a two-second clip: one H.264 rendition in encrypted TS and its HEVC twin in
// encrypted fMP4, made once for the suite.
const transcode::EncodeResult& package() {
  static test::TempDir dir;
  static transcode::EncodeResult made = [] {
    EXPECT_TRUE(test::makeClip(dir / "clip.mp4", 2));
    transcode::EncodeOptions o;
    o.Transcode.FFmpeg = test::kFFmpegPath;
    o.Transcode.FFprobe = test::kFFprobePath;
    o.Transcode.Mode = "encode";
    o.Transcode.CRF = 30;
    o.Transcode.Preset = "ultrafast";
    o.Transcode.Renditions = {{"180p", 180, "300k"}};
    o.Transcode.HLSTime = 1;
    o.Transcode.AudioBitrate = "64k";
    o.Transcode.HEVC = true;
    auto r = transcode::Encode(Context::background(), dir / "clip.mp4", dir / "out", {}, o);
    EXPECT_TRUE(r.ok()) << r.error().message();
    return r.ok() ? *r : transcode::EncodeResult{};
  }();
  return made;
}

class VerifyRoadTest : public test::DevFixture {
 protected:
  void SetUp() override {
    auto config = baseConfig();
    config.Verify = true;
    config.FFmpeg = test::kFFmpegPath;
    startServer(config);
  }

  // Registers the package's files, with `extra` files (path in the package: content), and
  // uploads them; returns the video id.
  std::string upload(const std::map<std::string, std::string>& extra = {}) {
    transcode::EncodeResult pkg = package();
    if (!extra.empty()) {
      fs::copy(pkg.Dir, copy_ / "pkg", fs::copy_options::recursive);
      pkg.Dir = copy_ / "pkg";
      for (const auto& [path, content] : extra) {
        EXPECT_FALSE(writeFile(pkg.Dir + "/" + path, content, 0644));
        pkg.Files.push_back({path, static_cast<std::int64_t>(content.size())});
        pkg.StorageBytes += static_cast<std::int64_t>(content.size());
      }
    }
    encoder::Registration r;
    r.Filename = "clip.mp4";
    for (const auto& f : pkg.Files) r.Files.push_back({f.Path, f.Size});
    auto reply = encoder::registerVideo(Context::background(), client_, r);
    EXPECT_TRUE(reply.ok()) << reply.error().message();
    if (!reply.ok()) return "";
    std::map<std::string, std::int64_t> sizes;
    for (const auto& f : pkg.Files) sizes[f.Path] = f.Size;
    encoder::uploader up(
        client_, reply->VID, pkg.Dir, sizes, [](const encoder::Event&) {}, pkg.StorageBytes,
        static_cast<std::int64_t>(pkg.Files.size()), test::fastTimings());
    EXPECT_FALSE(up.run(Context::background(), reply->Uploads, 4));
    return reply->VID;
  }

  Result<encoder::CompleteReply> complete(const std::string& vid, const std::vector<app::Variant>& variants) {
    encoder::Completion c;
    for (const auto& v : variants) c.Variants.push_back(json::toJson(v));
    c.KeyHex = package().KeyHex;
    c.SegCount = package().SegCount;
    c.StorageBytes = package().StorageBytes;
    return encoder::completeVideo(Context::background(), client_, vid, c);
  }

  // Asks for the check of `variants`, which the stand-in must refuse with a 422 naming `refusal`,
  // leaving the video unverified.
  void expectRefused(const std::string& vid, const std::vector<app::Variant>& variants,
                     const std::string& refusal) {
    auto refused = complete(vid, variants);
    ASSERT_FALSE(refused.ok());
    const auto* api = refused.error().find<encoder::APIError>();
    ASSERT_TRUE(api) << refused.error().message();
    EXPECT_EQ(api->Status, 422);
    EXPECT_NE(api->Msg.find(refusal), std::string::npos) << api->Msg;
    EXPECT_FALSE(state().store.get(vid)->Verified);
  }

  test::TempDir copy_;
};

TEST_F(VerifyRoadTest, RealPackagesInTSAndFMP4StillVerify) {
  ASSERT_EQ(package().Variants.size(), 2u);
  const std::string vid = upload();
  auto done = complete(vid, package().Variants);
  ASSERT_TRUE(done.ok()) << done.error().message();
  auto video = state().store.get(vid);
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->Verified) << video->VerifyError;
  for (const char* name : {"180p", "hevc180p"})
    EXPECT_GT(fs::file_size(state().store.folder(vid) + "/" + name + "/" + kCheckFile), 0u) << name;
}

TEST_F(VerifyRoadTest, PlaylistsNamingFilesOutsideTheStorageAreRefusedUnread) {
  const auto& pkg = package();
  ASSERT_EQ(pkg.Variants.size(), 2u);
  const std::string vid = upload();
  // Files of the computer that would decode well: a segment, the key, an initialisation segment.
  test::TempDir home;
  fs::copy_file(pkg.Dir + "/180p/" + transcode::Segments(pkg.Variants[0].M3U8).front(), home / "private.ts");
  fs::copy_file(pkg.Dir + "/hevc180p/init.mp4", home / "init.mp4");
  auto key = transcode::hexDecode(pkg.KeyHex);
  ASSERT_TRUE(key.ok());
  ASSERT_FALSE(writeFile(home / "secret.key", *key, 0600));
  const std::string rendition = state().store.folder(vid) + "/180p";
  const std::string relative = fs::relative(home / "private.ts", rendition).string();

  const std::string firstSegment = transcode::Segments(pkg.Variants[0].M3U8).front();
  const struct Case {
    const char* what;
    std::size_t variant;
    std::string from, to;
    std::string watched;
  } cases[] = {
      {"absolute segment", 0, firstSegment, home / "private.ts", home / "private.ts"},
      {"file link", 0, firstSegment, "file://" + home / "private.ts", home / "private.ts"},
      {"relative segment", 0, firstSegment, relative, home / "private.ts"},
      {"line cut by a carriage return", 0, firstSegment, "#note\r" + home / "private.ts",
       home / "private.ts"},
      {"key", 0, "URI=\"key\"", "URI=\"" + home / "secret.key" + "\"", home / "secret.key"},
      {"unquoted key", 0, "URI=\"key\"", "URI=" + home / "secret.key", home / "secret.key"},
      {"initialisation segment", 1, "URI=\"init.mp4\"", "URI=\"" + home / "init.mp4" + "\"",
       home / "init.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<app::Variant> variants = pkg.Variants;
    std::string& text = variants[c.variant].M3U8;
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, c.from.size(), c.to);
    test::OpenWatch watch(c.watched);
    expectRefused(vid, variants, "播放列表指向别处的文件");
    EXPECT_EQ(watch.opens(), 0);
  }
  // The same upload with its own playlists verifies.
  auto done = complete(vid, pkg.Variants);
  EXPECT_TRUE(done.ok()) << done.error().message();
}

TEST_F(VerifyRoadTest, InnerPlaylistsOfAMasterPlaylistNameOnlyFilesBesideThem) {
  const auto& pkg = package();
  test::TempDir home;
  const std::string segment = transcode::Segments(pkg.Variants[0].M3U8).front();
  fs::copy_file(pkg.Dir + "/180p/" + segment, home / "private.ts");
  // The rendition's own playlist with its first segment in a file of the computer.
  std::string inner = pkg.Variants[0].M3U8;
  inner.replace(inner.find(segment), segment.size(), home / "private.ts");
  const std::string variant = "#EXT-X-STREAM-INF:BANDWIDTH=300000\n";
  const std::string vid =
      upload({{"180p/inner.m3u8", inner}, {"180p/deeper.m3u8", "#EXTM3U\n" + variant + "inner.m3u8\n"}});
  const struct Case {
    const char* what;
    std::string master;
  } cases[] = {
      {"a variant", "#EXTM3U\n" + variant + "inner.m3u8\n"},
      {"a rendition",
       "#EXTM3U\n#EXT-X-MEDIA:TYPE=VIDEO,GROUP-ID=\"v\",NAME=\"v\",URI=\"inner.m3u8\"\n" + variant + "key\n"},
      {"a master inside a master", "#EXTM3U\n" + variant + "deeper.m3u8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<app::Variant> variants = pkg.Variants;
    variants[0].M3U8 = c.master;
    test::OpenWatch watch(home / "private.ts");
    expectRefused(vid, variants, "播放列表指向别处的文件");
    EXPECT_EQ(watch.opens(), 0);
  }
  // The rendition's own playlist still verifies beside them.
  auto done = complete(vid, pkg.Variants);
  EXPECT_TRUE(done.ok()) << done.error().message();
}

TEST_F(VerifyRoadTest, PlaylistsNamedAgainOrLiveAreRefusedBeforeTheDecode) {
  // Each would keep the check's ffmpeg opening playlists (taking memory without end) or waiting.
  const auto& pkg = package();
  const std::string variant = "#EXT-X-STREAM-INF:BANDWIDTH=300000\n";
  std::string live = pkg.Variants[0].M3U8;
  live.erase(live.find("#EXT-X-ENDLIST"));
  const std::string vid = upload({{"180p/a.m3u8", "#EXTM3U\n" + variant + "b.m3u8\n"},
                                  {"180p/b.m3u8", "#EXTM3U\n" + variant + "a.m3u8\n"},
                                  {"180p/live.m3u8", live}});
  std::string self = "#EXTM3U\n";
  for (int i = 0; i < 1000; ++i) self += variant + "index.m3u8\n";
  const struct Case {
    const char* what;
    std::string playlist, refusal;
  } cases[] = {
      {"naming itself", self, "播放列表又列出了已经列过的播放列表：index.m3u8"},
      {"two naming each other", "#EXTM3U\n" + variant + "a.m3u8\n",
       "播放列表又列出了已经列过的播放列表：a.m3u8"},
      {"a live variant", "#EXTM3U\n" + variant + "live.m3u8\n", "live.m3u8 没有结束标记（直播播放列表）"},
      {"live itself", live, "播放列表没有结束标记（直播播放列表）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<app::Variant> variants = pkg.Variants;
    variants[0].M3U8 = c.playlist;
    expectRefused(vid, variants, c.refusal);
  }
  auto done = complete(vid, pkg.Variants);
  EXPECT_TRUE(done.ok()) << done.error().message();
}

TEST_F(VerifyRoadTest, UploadsDuringTheCheckChangeNothingItDecodes) {
  // The client registered the rendition's playlist as a file of its own and keeps putting one
  // there that names a file of the computer, while it asks for the check.
  const auto& pkg = package();
  test::TempDir home;
  const std::string segment = transcode::Segments(pkg.Variants[0].M3U8).front();
  fs::copy_file(pkg.Dir + "/180p/" + segment, home / "private.ts");
  std::string hostile = pkg.Variants[0].M3U8;
  hostile.replace(hostile.find(segment), segment.size(), home / "private.ts");
  const std::string vid = upload({{"180p/index.m3u8", hostile}});
  fs::create_directories(copy_ / "put/180p");
  ASSERT_FALSE(writeFile(copy_ / "put/180p/index.m3u8", hostile, 0644));
  auto slots = encoder::signPaths(Context::background(), client_, vid, {"180p/index.m3u8"});
  ASSERT_TRUE(slots.ok()) << slots.error().message();

  test::OpenWatch watch(home / "private.ts");
  std::atomic<bool> checking{true};
  std::atomic<int> puts{0};
  std::thread client([&] {
    while (checking) {
      encoder::uploader up(
          client_, vid, copy_ / "put", {{"180p/index.m3u8", static_cast<std::int64_t>(hostile.size())}},
          [](const encoder::Event&) {}, static_cast<std::int64_t>(hostile.size()), 1, test::fastTimings());
      static_cast<void>(up.run(Context::background(), *slots, 1));
      ++puts;
    }
  });
  // An upload under way counts as missing, so the check may be asked for a few times; once it
  // passed, it is asked for again while the client goes on.
  int passed = 0;
  for (int i = 0; i < 200 && passed < 3; ++i) {
    auto done = complete(vid, pkg.Variants);
    if (done.ok()) {
      ++passed;
      continue;
    }
    const auto* api = done.error().find<encoder::APIError>();
    ASSERT_TRUE(api && api->Status == 409) << done.error().message();
  }
  checking = false;
  client.join();
  EXPECT_EQ(passed, 3);
  EXPECT_GT(puts.load(), 1);
  EXPECT_EQ(watch.opens(), 0);
  auto video = state().store.get(vid);
  EXPECT_TRUE(video->Verified) << video->VerifyError;
}

}  // namespace
}  // namespace tavo::devserver
