/*
 * Tests HLS playback from the dev server. masterPlaylist turns a variant ladder into a master
 * playlist, and the storage server's /play routes serve a video's playlist and files. The ladder
 * mixes two well-formed variants with one whose name is a parent-relative path and one with a zero
 * width and a quote in its codecs, to show what the playlist leaves out. The route test stores a
 * verified and an unverified video with identical files and checks which requests get 200 and
 * which get 404.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "internal/platform/base/file_io.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/playback.h"
#include "tools/devserver/tests/started_server.h"

namespace tavo::devserver {
namespace {

using Json = nlohmann::ordered_json;

// The "m3u8" values are placeholders only; masterPlaylist reads the name, codecs, size and
// bandwidth fields.
Json ladder() {
  return Json::parse(R"([
    {"name": "720p", "codecs": "avc1.64001f,mp4a.40.2", "width": 1280, "height": 720,
     "bandwidth": 3100000, "avg_bandwidth": 2800000, "m3u8": "x"},
    {"name": "480p", "codecs": "avc1.64001e,mp4a.40.2", "width": 854, "height": 480,
     "bandwidth": 1400000, "avg_bandwidth": 0, "m3u8": "x"},
    {"name": "../evil", "width": 1, "height": 1, "bandwidth": 1},
    {"name": "360p", "codecs": "bad\"quote", "width": 0, "height": 360, "bandwidth": 900000}
  ])");
}

TEST(MasterPlaylistTest, OneStreamPerRegisteredVariant) {
  // Expected: "../evil" yields no stream. An avg_bandwidth of 0 drops AVERAGE-BANDWIDTH (480p). A
  // zero width drops RESOLUTION, and a codecs value containing a quote drops CODECS (360p). Each
  // stream points at <name>/index.m3u8.
  EXPECT_EQ(masterPlaylist(ladder()),
            "#EXTM3U\n#EXT-X-VERSION:3\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=3100000,AVERAGE-BANDWIDTH=2800000,RESOLUTION=1280x720,"
            "CODECS=\"avc1.64001f,mp4a.40.2\"\n720p/index.m3u8\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=1400000,RESOLUTION=854x480,CODECS=\"avc1.64001e,mp4a.40.2\"\n"
            "480p/index.m3u8\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=900000\n360p/index.m3u8\n");
  // A null ladder still gives the two header lines and no streams.
  EXPECT_EQ(masterPlaylist(Json()), "#EXTM3U\n#EXT-X-VERSION:3\n");
}

// A verified video in a started stand-in, with its files on disk.
class PlaybackRoutesTest : public ::testing::Test {
 protected:
  // Both videos get the same four files, including check.txt at the package root. That leaves only
  // the verified flag and the variant list to decide what is served.
  void SetUp() override {
    server_ = startedServer({{"demo", "demo-session", "", {"video.upload"}, ""}});
    ASSERT_TRUE(server_);
    VideoStore& store = server_->state().store;
    for (bool verified : {true, false}) {
      Video v;
      v.Owner = "demo";
      v.Status = "complete";
      v.Verified = verified;
      v.Variants = ladder();
      // add assigns and returns the generated id, which the URLs below use.
      std::string vid = store.add(v);
      (verified ? verified_ : unverified_) = vid;
      for (const char* file : {"720p/index.m3u8", "720p/seg_000.ts", "720p/key", "check.txt"}) {
        std::string path = store.fileOnDisk(vid, file);
        // makeFolder and writeFile report failure with a truthy value; the folder is the file path
        // up to its last '/'.
        ASSERT_FALSE(makeFolder(path.substr(0, path.rfind('/'))));
        ASSERT_FALSE(writeFile(path, std::string("data of ") + file, 0644));
      }
    }
    // Playback lives on the storage server, not the API server.
    client_ = std::make_unique<httplib::Client>(server_->storageURL());
  }

  std::unique_ptr<DevServer> server_;
  std::unique_ptr<httplib::Client> client_;
  std::string verified_, unverified_;
};

TEST_F(PlaybackRoutesTest, ServesOnlyTheVerifiedPackage) {
  struct Case {
    bool verified;
    std::string path;
    int status;
    std::string body;  // empty: not checked
  } cases[] = {
      {true, "master.m3u8", 200, masterPlaylist(ladder())},
      {true, "720p/index.m3u8", 200, "data of 720p/index.m3u8"},
      {true, "720p/seg_000.ts", 200, "data of 720p/seg_000.ts"},
      {true, "720p/key", 200, "data of 720p/key"},
      {true, "480p/seg_000.ts", 404, ""},   // a variant whose file is missing
      {true, "check.txt", 404, ""},         // outside every variant's folder
      {true, "1080p/index.m3u8", 404, ""},  // not a registered variant
      {true, "720p/../check.txt", 404, ""},
      {false, "master.m3u8", 404, ""},
      {false, "720p/key", 404, ""},
  };
  for (const Case& c : cases) {
    // URLs take the form /play/<vid>/<path inside the package>.
    std::string url = "/play/" + (c.verified ? verified_ : unverified_) + "/" + c.path;
    auto res = client_->Get(url);
    ASSERT_TRUE(res) << url;
    EXPECT_EQ(res->status, c.status) << url;
    if (!c.body.empty()) {
      EXPECT_EQ(res->body, c.body) << url;
    }
  }
  // The master playlist is generated rather than read from disk, and is sent with the HLS MIME
  // type.
  auto master = client_->Get("/play/" + verified_ + "/master.m3u8");
  ASSERT_TRUE(master);
  EXPECT_EQ(master->get_header_value("Content-Type"), "application/vnd.apple.mpegurl");
}

}  // namespace
}  // namespace tavo::devserver
