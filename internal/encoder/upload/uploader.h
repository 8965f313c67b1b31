#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "internal/encoder/core/emit.h"
#include "internal/encoder/server/client.h"
#include "internal/encoder/server/upload_url.h"
#include "internal/encoder/upload/count_reader.h"
#include "internal/platform/base/throttle.h"

namespace tavo::encoder {

// Waits and limits of the uploader (tests shorten them).
struct UploadTimings {
  // After failed attempt n the wait is min(n² × retryUnit, retryMax).
  std::chrono::milliseconds retryUnit{500};
  std::chrono::milliseconds retryMax{10000};
  std::chrono::milliseconds stallRetryWait{200};
  // Without a read of the body while it is sent, and without a reply once all of it was read.
  std::chrono::milliseconds bodyStall{25000};
  std::chrono::milliseconds replyStall{90000};
  std::chrono::milliseconds progressInterval{300};
};

inline constexpr int kMaxUploadWorkers = 64;
inline constexpr int kUploadAttempts = 8;

// Sends a package's files to the server's upload slots in parallel, one pass at a time, with
// retries, one re-signing per refused file, a stall watchdog and throttled progress events.
class uploader {
 public:
  uploader(Client client, std::string vid, std::string dir, std::map<std::string, std::int64_t> sizes,
           Emit emit, std::int64_t totalBytes, std::int64_t files, UploadTimings timings = {});

  // One pass over `slots` with up to `workers` workers; the first failure ends the pass.
  Error run(const Context::Ptr& ctx, const std::vector<uploadURL>& slots, int workers);
  // Totals of the next pass; its counters start again from 0.
  void startPass(std::int64_t totalBytes, std::int64_t files);
  void progress(bool force);

  std::int64_t stallCount() const { return stalls_; }
  std::int64_t sentBytes() const { return sent_; }
  std::int64_t finishedFiles() const { return finished_; }

 private:
  struct Attempt {
    int status = 0;
    Error err;
    bool stalled = false;
  };

  Error one(const Context::Ptr& ctx, const uploadURL& slot);
  Attempt put(const Context::Ptr& ctx, const uploadURL& slot, AttemptWatch& watch);
  std::chrono::milliseconds waitAfter(int attempt) const;

  Client client_;
  std::string vid_;
  std::string dir_;
  std::map<std::string, std::int64_t> sizes_;
  Emit emit_;
  std::atomic<std::int64_t> total_;
  std::atomic<std::int64_t> count_;
  std::atomic<std::int64_t> sent_{0};
  std::atomic<std::int64_t> finished_{0};
  std::atomic<std::int64_t> stalls_{0};
  UploadTimings timings_;
  Throttle last_;
};

inline constexpr const char* kStalled = "连接卡住了，重新连接";

}  // namespace tavo::encoder
