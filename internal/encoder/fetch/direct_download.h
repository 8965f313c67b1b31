#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "internal/encoder/fetch/download_progress.h"
#include "internal/encoder/fetch/fetch_options.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/base/unique_fd.h"
#include "internal/platform/http/http_response.h"

namespace tavo::encoder {

// A plain file download into Dir: the first reply's body copied in order, or, when the server
// answers a range request with its size, 8 MiB ranges fetched by 6 workers and written in place.
class DirectDownload {
 public:
  static constexpr std::int64_t kRangeBytes = 8 << 20;
  static constexpr int kWorkers = 6;
  static constexpr int kAttempts = 8;
  // How often a body of unknown length looks at the room left on its disk.
  static constexpr std::int64_t kRoomCheckBytes = 1 << 20;

  DirectDownload(Context::Ptr ctx, FetchOptions options);
  DirectDownload(const DirectDownload&) = delete;
  DirectDownload& operator=(const DirectDownload&) = delete;

  // Takes the first reply (inside its header callback): checks the status, names the file and the
  // title, creates the file and picks the mode.
  Error begin(const http::HttpResponse& head, const std::string& finalUrl);
  // True once begin() chose ranges: the first body is not wanted.
  bool parallel() const { return parallel_; }
  // One piece of the first body in sequential mode.
  Error write(std::string_view chunk);
  // Ends the download once the first request is over; `transfer` is how that request ended.
  Result<FetchResult> finish(const Error& transfer);

 private:
  Error downloadRanges();

  Context::Ptr ctx_;
  // o_: the options, in the service's own short name.
  FetchOptions o_;
  bool begun_ = false;
  Error begin_error_;
  Error write_error_;
  bool parallel_ = false;
  std::string url_;
  std::string path_;
  std::string title_;
  std::int64_t size_ = -1;
  std::int64_t written_ = 0;
  std::int64_t room_checked_ = -kRoomCheckBytes;  // the first piece looks too
  UniqueFd fd_;
  std::unique_ptr<DownloadProgress> progress_;
};

// Downloads a direct link, opening it with a range request of its own.
Result<FetchResult> fetchDirect(const Context::Ptr& ctx, const FetchOptions& o);

// Fetches bytes first..last of the link into fd at their offsets, resuming after a broken
// connection, up to 8 attempts with growing waits.
Error downloadPart(const Context::Ptr& ctx, const FetchOptions& o, const std::string& url, int fd,
                   std::int64_t first, std::int64_t last, DownloadProgress& progress);

// The filename parameter of a Content-Disposition header; empty when absent or malformed.
std::string dispositionFilename(std::string_view header);

}  // namespace tavo::encoder
