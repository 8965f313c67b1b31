#include "internal/encoder/device/source_fetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "internal/app/contract/encoder_contract.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/environment.h"
#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/stall_watch.h"
#include "internal/platform/base/unique_fd.h"
#include "internal/platform/base/write_all.h"
#include "internal/platform/http/http_date.h"

namespace tavo::encoder {
namespace {

constexpr int kAttempts = 8;
constexpr std::size_t kMaxExtension = 10;
// The file's time when the server names none. A job's folder is found by its input's path, size
// and modification time, so every download of one source must carry the same time, or a task
// stopped and run again would start over and register its video a second time.
constexpr std::int64_t kNoServerTime = 0;
// The last second whose nanoseconds fit a signed 64-bit number (April 2262).
constexpr std::int64_t kLatestFileTime = INT64_MAX / 1000000000;

// Marks a failure to write the file: no further attempt can help.
struct WriteFailed {};

int64_t parseInt(std::string_view s) {
  int64_t v = -1;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() ? v : -1;
}

// The first byte of a Content-Range "bytes START-END/TOTAL", or -1.
int64_t rangeStart(std::string_view header) {
  if (!header.starts_with("bytes ")) return -1;
  header.remove_prefix(6);
  std::size_t dash = header.find('-');
  return dash == std::string_view::npos ? -1 : parseInt(header.substr(0, dash));
}

// A failed write of the file, wrapped so that no further attempt is made.
Error writeFailed(const Error& cause) {
  return Error::typed("写入原片失败: " + cause.message(), WriteFailed{}, cause);
}

class SourceDownload {
 public:
  SourceDownload(const Context::Ptr& ctx, AgentCore& core, const app::DeviceTask& task, int fd)
      : ctx_(ctx), core_(core), task_(task), fd_(fd), last_report_(std::chrono::steady_clock::now()) {}

  Error run() {
    Error last;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      last = once();
      if (!last) return {};
      if (last.is<WriteFailed>() || gone_) return last;
      if (ctx_->done()) return ctx_->err();
      if (attempt == kAttempts) break;
      if (!ctx_->sleepFor(core_.timings.sourceRetryWait)) return ctx_->err();
    }
    return last;
  }

  // The server's time of the source, as its last reply named it.
  std::int64_t modified() const { return modified_.value_or(kNoServerTime); }

 private:
  Error once() {
    http::HttpRequest req;
    req.url = core_.cl.url("/api/device/source/" + task_.SrcVID);
    core_.cl.auth(req.headers);
    if (have_ > 0) req.headers.set("Range", "bytes=" + std::to_string(have_) + "-");
    bool writing = false;
    req.onHeaders = [&](const http::HttpResponse& head) -> Error {
      if (head.status == 403 || head.status == 404 || head.status == 409) {
        gone_ = true;
        return Error("服务器不再提供这个原片（" + std::to_string(head.status) + "）");
      }
      if (head.status == 206) {
        // Only the bytes asked for may be appended.
        if (rangeStart(head.headers.get("Content-Range")) != have_) return Error("服务器返回的原片范围不对");
      } else if (head.status == 200) {
        if (have_ > 0 && (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0))
          return writeFailed(errnoError(errno, "ftruncate"));
        have_ = 0;
      } else {
        return Error("服务器返回 " + std::to_string(head.status));
      }
      modified_ = http::parseHttpDate(head.headers.get("Last-Modified"));
      // A time the file cannot carry in 64-bit nanoseconds (past 2262) is no usable time.
      if (modified_ && (*modified_ > kLatestFileTime || *modified_ < -kLatestFileTime)) modified_.reset();
      if (!sized_) {
        sized_ = true;
        int64_t length = parseInt(head.headers.get("Content-Length"));
        total_ = length >= 0 ? have_ + length : 0;
      }
      writing = true;
      return {};
    };
    req.onData = [&](std::string_view chunk) -> Error {
      if (!writing) return {};
      if (Error e = writeAll(fd_, chunk)) return writeFailed(e);
      have_ += static_cast<int64_t>(chunk.size());
      report();
      return {};
    };
    // Below one byte a second over the stall window the attempt is broken, and the next one
    // resumes from what is on disk.
    StallWatch stall(core_.timings.sourceStall);
    req.onProgress = [&](const http::TransferProgress& p) -> Error {
      return stall.stalled(p.downloaded) ? Error("原片下载卡住了") : Error();
    };
    Result<http::HttpResponse> reply = core_.cl.HTTP->send(ctx_, req);
    if (!reply) return reply.error();
    if (total_ <= 0 || have_ == total_) return {};
    return Error("原片下载中断：数据不完整");
  }

  void report() {
    auto now = std::chrono::steady_clock::now();
    if (total_ <= 0 || now - last_report_ <= core_.timings.sourceProgressGap) return;
    last_report_ = now;
    double p = static_cast<double>(have_) / static_cast<double>(total_);
    core_.set(task_.ID, [p](app::DeviceTaskReport& r) {
      r.Stage = contract::task_stage::kDownload;
      r.Progress = p;
    });
    core_.task(contract::task_state::kRunning,
               {.stage = std::string(contract::task_stage::kDownload), .p = p}, task_);
  }

  const Context::Ptr& ctx_;
  AgentCore& core_;
  const app::DeviceTask& task_;
  int fd_;
  int64_t have_ = 0;
  int64_t total_ = 0;
  bool sized_ = false;
  bool gone_ = false;
  std::optional<std::int64_t> modified_;
  std::chrono::steady_clock::time_point last_report_;
};

}  // namespace

bool validSourceID(std::string_view vid) {
  if (vid.size() != 12) return false;
  for (char c : vid)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string sourceExtension(std::string_view ext) {
  std::string name = "x" + std::string(ext);
  std::size_t slash = name.rfind('/');
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string out = name.substr(dot);
  if (out.size() > kMaxExtension) return {};
  for (char& c : out) {
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
    c = toLowerAscii(c);
  }
  return out;
}

std::string sourceFolder(const JobOptions& base) {
  return base.WorkDir.empty() ? tempFolder() : base.WorkDir;
}

Result<std::string> fetchSource(const Context::Ptr& ctx, AgentCore& core, const app::DeviceTask& task) {
  if (!validSourceID(task.SrcVID)) return Error("视频编号不对");
  std::string dir = sourceFolder(core.o.Base);
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  std::string path = dir + "/src-" + task.SrcVID + sourceExtension(task.Ext);
  ::unlink(path.c_str());
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return errnoError(errno, "open", path);

  SourceDownload download(ctx, core, task, fd.get());
  Error err = download.run();
  if (!err) {
    // A failure only costs the resume of a stopped task.
    const struct timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(download.modified()), 0}};
    (void)::futimens(fd.get(), times);
  }
  if (fd.close() != 0 && !err) err = writeFailed(errnoError(errno, "close", path));
  if (err) {
    ::unlink(path.c_str());
    return err;
  }
  return path;
}

}  // namespace tavo::encoder
