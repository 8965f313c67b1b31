#include "internal/encoder/testing/dev_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "internal/platform/http/http_global.h"

namespace tavo::test {

TempDir::TempDir() {
  // mkdtemp fills in the XXXXXX in place; a failure throws, so no test runs without a folder.
  char tmpl[] = "/tmp/tavo-encoder-test-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::filesystem::remove_all(path_);
}

void FakePackage::add(const std::string& path, std::int64_t size) {
  // Uses TempDir::operator/ to join the package folder and the relative path.
  std::string full = dir / path;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary);
  // The 64 KiB chunk depends on the byte index and the path length; for i = 1 and a 15-character
  // path the byte is 146.
  std::string chunk(64 << 10, '\0');
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 131 + path.size()) & 0xff);
  // Whole chunks are written first and then the rest; a size of 3000 is a single write, and a size
  // of 0 leaves an empty file.
  for (std::int64_t left = size; left > 0; left -= static_cast<std::int64_t>(chunk.size()))
    out.write(chunk.data(), static_cast<std::streamsize>(std::min<std::int64_t>(left, chunk.size())));
  // Adding a path twice overwrites its size entry but appends a second file record and counts its
  // bytes twice.
  files.push_back({path, size});
  sizes[path] = size;
  bytes += size;
}

encoder::UploadTimings fastTimings() {
  encoder::UploadTimings t;
  t.retryUnit = std::chrono::milliseconds(2);
  t.retryMax = std::chrono::milliseconds(20);
  t.stallRetryWait = std::chrono::milliseconds(1);
  t.bodyStall = std::chrono::milliseconds(1500);
  t.replyStall = std::chrono::milliseconds(1500);
  return t;
}

devserver::DevConfig DevFixture::baseConfig() {
  devserver::DevConfig c;
  // One account holding both test credentials, with verification turned off.
  c.Accounts = {{"dev", kSession, kAPIKey, {"video.media"}, ""}};
  c.Verify = false;
  (void)devserver::checkDevConfig(c);
  return c;
}

void DevFixture::startServer(devserver::DevConfig config) {
  // HTTP global setup comes before any client is built.
  http::httpGlobalInit();
  server_ = std::make_unique<devserver::DevServer>(std::move(config));
  // On failure, the ASSERT returns from this function only, leaving client_ unset.
  ASSERT_FALSE(server_->start());
  client_.Server = server_->apiURL();
  client_.Session = kSession;
  client_.HTTP = encoder::newJobHTTP(4);
}

void DevFixture::fault(const std::string& path, const std::string& action, int status, int times,
                       std::int64_t delayMs, const std::string& body) {
  devserver::Fault f;
  f.Path = path;
  f.Action = action;
  f.Status = status;
  f.Times = times;
  f.DelayMs = delayMs;
  f.Body = body;
  state().faults.add(f);
}

encoder::SlotsReply DevFixture::registerPackage(const FakePackage& pkg) {
  encoder::Registration r;
  r.Title = "测试视频";
  r.Filename = "a.mp4";
  r.Files = pkg.files;
  // Every registration made by one fixture shares this fingerprint.
  r.Fingerprint = "0123456789abcdef0123456789abcdef";
  Result<encoder::SlotsReply> reply = encoder::registerVideo(Context::background(), client_, r);
  EXPECT_TRUE(reply.ok()) << reply.error().message();
  // On failure an empty reply is returned, so callers' slot-count asserts fail cleanly.
  return reply.ok() ? *reply : encoder::SlotsReply{};
}

int DevFixture::storageAttempts(const std::string& vid, const std::string& path) {
  // For example, vid "v1" and path "a/1.ts" count PUTs to "/u/v1/a/1.ts".
  return state().log.count("PUT", "/u/" + vid + "/" + path);
}

}  // namespace tavo::test
