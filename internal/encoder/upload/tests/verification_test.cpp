/*
 * Runs a real encrypted HLS round trip when ffmpeg is on the PATH. SetUp encodes a two-second test
 * clip into one-second segments encrypted with a known key. The test then registers and uploads
 * the segments with four workers and completes with the playlist and a key in hex. The dev server
 * runs with Verify, so completion is expected to succeed only when the key decodes the segments.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "internal/encoder/server/errors.h"
#include "internal/encoder/testing/dev_fixture.h"
#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/run.h"

namespace tavo::encoder {
namespace {

using test::DevFixture;
using test::EventLog;
using test::FakePackage;
using test::TempDir;

// 32 hex digits, which SetUp turns into the 16-byte key file.
const char* kKeyHex = "00112233445566778899aabbccddeeff";

// A real two-second encrypted HLS rendition made by ffmpeg, uploaded to a verifying stand-in.
class VerificationTest : public DevFixture {
 protected:
  void SetUp() override {
    // Skipped rather than failed, so machines without ffmpeg still pass the suite.
    if (process::findExecutable("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    devserver::DevConfig c = baseConfig();
    c.Verify = true;
    startServer(c);

    std::string key;
    // Each pair of hex digits is parsed with base 16 into one byte, so 32 digits give 16 bytes.
    for (int i = 0; i < 32; i += 2)
      key += static_cast<char>(std::stoi(std::string(kKeyHex + i, 2), nullptr, 16));
    std::ofstream(work_ / "key.bin", std::ios::binary) << key;
    // The key info file gives ffmpeg the key URI to write into the playlist on its first line and
    // the key file's path on its second.
    std::ofstream(work_ / "keyinfo") << "key\n" << (work_ / "key.bin") << "\n";
    std::filesystem::create_directories(work_ / "out/360p");
    process::Command cmd;
    cmd.program = "ffmpeg";
    // A GOP of 25 frames at 25 fps puts a keyframe every second, which lets hls_time 1 cut
    // one-second segments; the vod type writes the complete playlist.
    cmd.args = {"-v",
                "error",
                "-f",
                "lavfi",
                "-i",
                "testsrc2=size=320x240:rate=25",
                "-t",
                "2",
                "-c:v",
                "libx264",
                "-g",
                "25",
                "-hls_time",
                "1",
                "-hls_playlist_type",
                "vod",
                "-hls_key_info_file",
                work_ / "keyinfo",
                "-hls_segment_filename",
                work_ / "out/360p/seg_%03d.ts",
                work_ / "out/360p/index.m3u8"};
    Result<process::Outcome> out = process::run(nullptr, cmd);
    ASSERT_TRUE(out.ok() && out->status.success()) << (out.ok() ? out->errorTail : out.error().message());

    std::ifstream in(work_ / "out/360p/index.m3u8");
    playlist_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only the .ts segments with their on-disk sizes form the package; the playlist travels in the
    // completion and the key file is never uploaded.
    for (const auto& e : std::filesystem::directory_iterator(work_ / "out/360p"))
      if (e.path().extension() == ".ts")
        pkg_.push_back({"360p/" + e.path().filename().string(), static_cast<std::int64_t>(e.file_size())});
  }

  Result<CompleteReply> uploadAndComplete(const std::string& keyHex) {
    Registration r;
    r.Files = pkg_;
    Result<SlotsReply> slots = registerVideo(Context::background(), client_, r);
    if (!slots) return slots.error();
    vid_ = slots->VID;
    std::map<std::string, std::int64_t> sizes;
    for (const auto& f : pkg_) sizes[f.Path] = f.Size;
    // Totals of 0 keep progress at p 0; this test checks only the outcome.
    uploader up(client_, vid_, work_ / "out", sizes, events_.sink(), 0, 0, test::fastTimings());
    if (Error e = up.run(Context::background(), slots->Uploads, 4)) return e;
    Completion c;
    // One variant named 360p carries the playlist text that references the uploaded segments.
    c.Variants = {nlohmann::ordered_json{{"name", "360p"}, {"m3u8", playlist_}}};
    c.KeyHex = keyHex;
    return completeVideo(Context::background(), client_, vid_, c);
  }

  TempDir work_;
  std::vector<PackageFile> pkg_;
  std::string playlist_;
  std::string vid_;
  EventLog events_;
};

TEST_F(VerificationTest, PackageThatDecodesWithItsKeyIsVerified) {
  Result<CompleteReply> done = uploadAndComplete(kKeyHex);
  ASSERT_TRUE(done.ok()) << done.error().message();
  EXPECT_TRUE(state().store.get(vid_)->Verified);
}

// A different key makes the server's decode fail with 422, and the video stays unverified.
TEST_F(VerificationTest, WrongKeyFailsTheCompletion) {
  Result<CompleteReply> done = uploadAndComplete("ffeeddccbbaa99887766554433221100");
  ASSERT_FALSE(done.ok());
  EXPECT_TRUE(done.error().message().starts_with("服务器返回 422：视频解码失败")) << done.error().message();
  EXPECT_FALSE(state().store.get(vid_)->Verified);
}

}  // namespace
}  // namespace tavo::encoder
