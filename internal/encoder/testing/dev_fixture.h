#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/encoder/server/client.h"
#include "internal/encoder/server/job_endpoints.h"
#include "internal/encoder/testing/event_log.h"
#include "internal/encoder/upload/uploader.h"
#include "tools/devserver/dev_server.h"

namespace tavo::test {

inline constexpr const char* kSession = "session-for-tests-7f3a";
inline constexpr const char* kAPIKey = "key-for-tests-91c2";

// A folder under /tmp removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A fake package on disk: files of given sizes under one output folder.
struct FakePackage {
  TempDir dir;
  std::vector<encoder::PackageFile> files;
  std::map<std::string, std::int64_t> sizes;
  std::int64_t bytes = 0;

  void add(const std::string& path, std::int64_t size);
};

// Shortened waits so retries and stalls take milliseconds.
encoder::UploadTimings fastTimings();

// A stand-in server on free ports with one account, and a client for it.
class DevFixture : public ::testing::Test {
 protected:
  static devserver::DevConfig baseConfig();

  // Tests that need other settings call this before anything else.
  void startServer(devserver::DevConfig config = baseConfig());

  void SetUp() override { startServer(); }

  devserver::DevServer& server() { return *server_; }
  devserver::DevState& state() { return server_->state(); }

  void fault(const std::string& path, const std::string& action, int status = 500, int times = 1,
             std::int64_t delayMs = 0, const std::string& body = "");

  // Registers the package and returns its id and slots.
  encoder::SlotsReply registerPackage(const FakePackage& pkg);

  int storageAttempts(const std::string& vid, const std::string& path);

  encoder::Client client_;

 private:
  std::unique_ptr<devserver::DevServer> server_;
};

}  // namespace tavo::test
