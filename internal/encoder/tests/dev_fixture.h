#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal/encoder/client.h"
#include "internal/encoder/job_endpoints.h"
#include "internal/encoder/uploader.h"
#include "internal/platform/http/http_global.h"
#include "tools/devserver/dev_server.h"

namespace tavo::encoder::testing {

// The session the client sends and the API key belong to the fixture's single account.
inline constexpr const char* kSession = "session-for-tests-7f3a";
inline constexpr const char* kAPIKey = "key-for-tests-91c2";

// A folder under /tmp removed at the end.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the XXXXXX in place; a failure throws.
    char tmpl[] = "/tmp/tavo-encoder-test-XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  // Removes the folder and everything under it.
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A fake package on disk: files of given sizes under one output folder.
struct FakePackage {
  TempDir dir;
  std::vector<PackageFile> files;
  // Maps each package path to its size, for the uploader's per-file totals.
  std::map<std::string, std::int64_t> sizes;
  // The sum of every added size; a path added twice is counted twice.
  std::int64_t bytes = 0;

  void add(const std::string& path, std::int64_t size) {
    std::string full = dir / path;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    // The 64 KiB pattern varies with the byte index and the path length, so files with paths of
    // different lengths differ in content.
    std::string chunk(64 << 10, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i)
      chunk[i] = static_cast<char>((i * 131 + path.size()) & 0xff);
    // Writes full chunks, then the remainder; a size of 70,000 is written as 65,536 bytes plus
    // 4,464.
    for (std::int64_t left = size; left > 0; left -= static_cast<std::int64_t>(chunk.size()))
      out.write(chunk.data(), static_cast<std::streamsize>(std::min<std::int64_t>(left, chunk.size())));
    files.push_back({path, size});
    sizes[path] = size;
    bytes += size;
  }
};

// Collects events from any thread.
class EventLog {
 public:
  // The returned callback captures this, so the log must outlive every holder of the sink.
  Emit sink() {
    return [this](const Event& e) {
      std::lock_guard lock(mu_);
      events_.push_back(e);
    };
  }
  // Filters under the lock, on the live vector.
  std::vector<Event> named(const std::string& name) const {
    std::lock_guard lock(mu_);
    std::vector<Event> out;
    for (const auto& e : events_)
      if (e.value("event", "") == name) out.push_back(e);
    return out;
  }
  std::vector<Event> all() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  void clear() {
    std::lock_guard lock(mu_);
    events_.clear();
  }

 private:
  mutable std::mutex mu_;
  std::vector<Event> events_;
};

// Shortened waits so retries and stalls take milliseconds.
inline UploadTimings fastTimings() {
  UploadTimings t;
  // Milliseconds in place of real waits, so that retries and stall detection finish quickly in
  // tests.
  t.retryUnit = std::chrono::milliseconds(2);
  t.retryMax = std::chrono::milliseconds(20);
  t.stallRetryWait = std::chrono::milliseconds(1);
  t.bodyStall = std::chrono::milliseconds(1500);
  t.replyStall = std::chrono::milliseconds(1500);
  return t;
}

// A stand-in server on free ports with one account, and a client for it.
class DevFixture : public ::testing::Test {
 protected:
  static devserver::DevConfig baseConfig() {
    devserver::DevConfig c;
    // One account with the test session and key; the result of the config check is discarded.
    c.Accounts = {{"dev", kSession, kAPIKey, {"video.media"}, ""}};
    c.Verify = false;
    (void)devserver::checkDevConfig(c);
    return c;
  }

  // Tests that need other settings call this before anything else.
  void startServer(devserver::DevConfig config = baseConfig()) {
    // HTTP global setup must come before the client's HTTP is built.
    httpGlobalInit();
    server_ = std::make_unique<devserver::DevServer>(std::move(config));
    // A failed start returns from this function only, leaving client unset for the test.
    ASSERT_FALSE(server_->start());
    client.Server = server_->apiURL();
    client.Session = kSession;
    client.HTTP = NewJobHTTP(4);
  }

  void SetUp() override { startServer(); }

  devserver::DevServer& server() { return *server_; }
  devserver::DevState& state() { return server_->state(); }

  void fault(const std::string& path, const std::string& action, int status = 500, int times = 1,
             std::int64_t delayMs = 0, const std::string& body = "") {
    // A fault is added to the server state for requests matching Path; by default it applies once,
    // with status 500.
    devserver::Fault f;
    f.Path = path;
    f.Action = action;
    f.Status = status;
    f.Times = times;
    f.DelayMs = delayMs;
    f.Body = body;
    state().faults.add(f);
  }

  // Registers the package and returns its id and slots.
  SlotsReply registerPackage(const FakePackage& pkg) {
    Registration r;
    r.Title = "测试视频";
    r.Filename = "a.mp4";
    r.Files = pkg.files;
    // A fixed fingerprint shared by every registration in one test.
    r.Fingerprint = "0123456789abcdef0123456789abcdef";
    Result<SlotsReply> reply = registerVideo(Context::background(), client, r);
    EXPECT_TRUE(reply.ok()) << reply.error().message();
    // Returns an empty reply on failure, so slot-count asserts fail instead of indexing nothing.
    return reply.ok() ? *reply : SlotsReply{};
  }

  int storageAttempts(const std::string& vid, const std::string& path) {
    // Counts PUT requests logged at "/u/<vid>/<path>", for example "/u/v1/a/1.ts".
    return state().log.count("PUT", "/u/" + vid + "/" + path);
  }

  Client client;

 private:
  // Owned here; state() and server() dereference it, so they are valid only after startServer.
  std::unique_ptr<devserver::DevServer> server_;
};

}  // namespace tavo::encoder::testing
