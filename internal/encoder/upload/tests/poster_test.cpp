/*
 * Tests the image sniffer against a table of signatures, then uploadPoster against the dev server
 * fixture. The upload cases cover the size limit at exactly kMaxImageBytes and one byte over, a
 * missing file, and the wording of each failure reply injected with fault().
 */
#include "internal/encoder/upload/poster.h"

#include <gtest/gtest.h>

#include "internal/encoder/server/job_endpoints.h"
#include "internal/encoder/testing/dev_fixture.h"
#include "internal/encoder/upload/image_sniff.h"

namespace tavo::encoder {
namespace {

using test::DevFixture;
using test::FakePackage;
using test::TempDir;
using namespace std::string_literals;

// A two-byte JPEG start, a RIFF container holding WAVE instead of WEBP, SVG text and empty input
// must all fall back to octet-stream.
TEST(ImageSniffTest, KnowsTheImageSignatures) {
  struct Case {
    std::string bytes, want;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0rest"s, "image/jpeg"},
      {"\x89PNG\r\n\x1A\nrest"s, "image/png"},
      {"GIF89a..."s, "image/gif"},
      {"GIF87a..."s, "image/gif"},
      {"RIFF\x10\x00\x00\x00WEBPVP8 "s, "image/webp"},
      {"BM\x00\x00"s, "image/bmp"},
      {"\x00\x00\x01\x00\x01\x00"s, "image/x-icon"},
      {"RIFF\x10\x00\x00\x00WAVEfmt "s, "application/octet-stream"},
      {"<svg xmlns=...>"s, "application/octet-stream"},
      {"\xFF\xD8"s, "application/octet-stream"},
      {""s, "application/octet-stream"},
  };
  // Streaming c.bytes on failure shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(sniffImageType(c.bytes), c.want) << c.bytes;
}

class PosterTest : public DevFixture {
 protected:
  std::string vid() {
    FakePackage pkg;
    pkg.add("a/1.ts", 1);
    return registerPackage(pkg).VID;
  }
  // The file is exactly size bytes: the four JPEG signature bytes padded with 'x', so image(100)
  // holds 4 signature bytes and 96 'x'.
  std::string image(std::int64_t size) {
    std::string path = dir_ / ("poster-" + std::to_string(size) + ".jpg");
    std::string bytes = "\xFF\xD8\xFF\xE0"s;
    bytes.resize(static_cast<std::size_t>(size), 'x');
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  TempDir dir_;
};

TEST_F(PosterTest, UploadsUpToTenMebibytesWithItsSniffedType) {
  std::string v = vid();
  // The boundary case succeeds, and the store records the sniffed type and the full byte count.
  ASSERT_FALSE(uploadPoster(Context::background(), client_, v, image(kMaxImageBytes)));
  auto stored = state().store.get(v);
  EXPECT_EQ(stored->PosterType, "image/jpeg");
  EXPECT_EQ(stored->PosterBytes, kMaxImageBytes);
  EXPECT_EQ(uploadPoster(Context::background(), client_, v, image(kMaxImageBytes + 1)).message(),
            "图片超过 10MB");
  EXPECT_EQ(uploadPoster(Context::background(), client_, v, dir_ / "none.jpg").message(), "找不到图片文件");
}

// Each fault is armed for one request, so each case sees only its own injected status and body.
TEST_F(PosterTest, FailuresAreWorded) {
  std::string v = vid();
  std::string small = image(100);
  struct Case {
    std::string action;
    int status;
    std::string body, want;
  } cases[] = {
      {"fail", 403, R"({"error":"x"})", "这个账号没有“海报 / 封面 / 字幕”权限"},
      {"fail", 500, R"({"error":"存储满了"})", "存储满了"},
      {"fail", 502, "<html>", "服务器返回 502"},
      {"unauthorized", 401, "", "登录已过期"},
  };
  for (const Case& c : cases) {
    fault("/api/videos/" + v + "/poster", c.action, c.status, 1, 0, c.body);
    EXPECT_EQ(uploadPoster(Context::background(), client_, v, small).message(), c.want);
  }
  // twice: libcurl silently retries once when a reused connection dies unanswered
  fault("/api/videos/" + v + "/poster", "close", 0, 2);
  // Both armed failures are consumed, and the error carries the connect-failure prefix from
  // connectFailed.
  std::string dropped = uploadPoster(Context::background(), client_, v, small).message();
  EXPECT_TRUE(dropped.starts_with("连接服务器失败: ")) << dropped;
}

}  // namespace
}  // namespace tavo::encoder
