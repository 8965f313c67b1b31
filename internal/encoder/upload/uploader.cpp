/*
 * Runs upload passes. run starts a pool of threads that take slot indices from a shared atomic
 * counter and hand each slot to one. one checks the slot, then repeats put with squared waits
 * until success, a final failure or cancellation. put streams the file through a countReader that
 * adds fresh bytes to sent_ and stamps read times in the AttemptWatch. The progress callback
 * compares those stamps with bodyStall or replyStall. The first error cancels the pass context so
 * other workers stop at their next check.
 */
#include "internal/encoder/upload/uploader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>

#include "internal/app/contract/encoder_contract.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/server/errors.h"
#include "internal/encoder/server/job_endpoints.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/unique_fd.h"

namespace tavo::encoder {
namespace {

using Clock = std::chrono::steady_clock;

// Type tag on a stall error, so put can tell a stall from other send failures with is<Stall>().
struct Stall {};

// A package path as this program writes it: relative, "/" between parts, no "." or ".." part.
bool plainRelativePath(const std::string& path) {
  // Empty, absolute, backslash and NUL-bearing paths are refused before splitting into parts.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return false;
  std::size_t start = 0;
  // The <= lets a trailing "/" produce an empty last part, which is refused: "a/b/" fails while
  // "a/b" yields "a" and "b".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

uploader::uploader(Client client, std::string vid, std::string dir, std::map<std::string, std::int64_t> sizes,
                   Emit emit, std::int64_t totalBytes, std::int64_t files, UploadTimings timings)
    : client_(std::move(client)),
      vid_(std::move(vid)),
      dir_(std::move(dir)),
      sizes_(std::move(sizes)),
      emit_(std::move(emit)),
      total_(totalBytes),
      count_(files),
      timings_(timings),
      last_(timings.progressInterval) {}

// Resets the byte and file counters to 0; stalls_ keeps counting across passes.
void uploader::startPass(std::int64_t totalBytes, std::int64_t files) {
  total_ = totalBytes;
  count_ = files;
  sent_ = 0;
  finished_ = 0;
}

void uploader::progress(bool force) {
  if (!last_.allow(force) || !emit_) return;
  std::int64_t s = sent_, t = total_;
  // The fraction is capped at 1 and is 0 when the total is 0; 150 bytes sent of 100 gives 1.0.
  double p = t > 0 ? std::min(1.0, static_cast<double>(s) / static_cast<double>(t)) : 0.0;
  emit_(uploadProgressEvent(p, finished_.load(), count_.load(), s, t));
}

Error uploader::run(const Context::Ptr& ctx, const std::vector<uploadURL>& slots, int workers) {
  // A child context, so cancelling the pass on the first error leaves the caller's ctx untouched.
  auto pass = Context::withCancel(ctx);
  std::mutex mu;
  Error first;
  std::atomic<std::size_t> next{0};

  // Never more threads than files, and never an absurd number whatever the flag said.
  int n = workers < 1 ? contract::kDefaultUploadWorkers : std::min(workers, kMaxUploadWorkers);
  n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), slots.size()));
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    pool.emplace_back([&] {
      for (;;) {
        if (pass->done()) return;
        // Fetch-and-increment gives each slot index to exactly one worker.
        std::size_t k = next++;
        if (k >= slots.size()) return;
        if (Error e = one(pass, slots[k])) {
          std::lock_guard lock(mu);
          // Only the first error is kept; the errors of workers that stop after the cancel are
          // dropped.
          if (!first) {
            first = std::move(e);
            pass->cancel();
          }
        }
      }
    });
  }
  for (auto& t : pool) t.join();
  // Forced after every thread has joined, so even an empty or failed pass reports final counters
  // once.
  progress(true);
  if (first) return first;
  // Without a worker error, the caller's own cancellation or deadline error, if any, is returned.
  return ctx->err();
}

// With a 500 ms unit, attempt 3 waits 4500 ms, while attempt 5 would wait 12500 ms and is capped
// at 10000.
std::chrono::milliseconds uploader::waitAfter(int attempt) const {
  auto wait = timings_.retryUnit * (attempt * attempt);
  return std::min(wait, timings_.retryMax);
}

Error uploader::one(const Context::Ptr& ctx, const uploadURL& slot) {
  // Only files of our own package are opened, whatever path the server names.
  if (!sizes_.contains(slot.Path) || !plainRelativePath(slot.Path))
    return Error("服务器要求上传的文件不在这个视频的文件清单里: " + slot.Path);
  // The slot's URL scheme, headers and method are refused here before any request is built.
  if (Error e = slot.check()) return e;

  // current may be swapped for a re-signed slot, while messages keep naming slot.Path.
  uploadURL current = slot;
  bool resigned = false;
  for (int attempt = 1;; ++attempt) {
    AttemptWatch watch;
    Attempt a = put(ctx, current, watch);
    if (!a.err) {
      ++finished_;
      progress(false);
      return {};
    }
    // The bytes this attempt counted are taken back, so sent_ ends equal to the package bytes
    // after retries.
    sent_ -= watch.n.load();
    // Cancellation wins over any retry.
    if (ctx->done()) return ctx->err();
    // A 401 is never retried and ends the pass with the API's login error.
    if (a.status == 401) return APIError{401, {}, {}}.error();
    // After the eighth failure the message names the path, not the URL, so a signed query never
    // shows.
    if (attempt == kUploadAttempts) return Error::wrap("上传 " + slot.Path + " 失败: ", a.err);

    // A 400 or 403 triggers at most one re-signing per file; later refusals are only retried.
    if ((a.status == 400 || a.status == 403) && !resigned) {
      resigned = true;
      Result<std::vector<uploadURL>> fresh = signPaths(ctx, client_, vid_, {slot.Path});
      // A new slot for another file, or one we would refuse, leaves the old one in use.
      if (fresh && fresh->size() == 1 && fresh->front().Path == slot.Path && !fresh->front().check())
        current = fresh->front();
    }

    auto wait = waitAfter(attempt);
    // A stall logs the running stall count and retries after the short stallRetryWait instead of
    // the squared wait.
    if (a.stalled) {
      if (emit_)
        emit_(logEvent("网络波动，上传卡住后已自动重连（第 " + std::to_string(stalls_.load()) + " 次）"));
      wait = timings_.stallRetryWait;
    }
    // sleepFor returns false when ctx ends during the wait.
    if (!ctx->sleepFor(wait)) return ctx->err();
  }
}

uploader::Attempt uploader::put(const Context::Ptr& ctx, const uploadURL& slot, AttemptWatch& watch) {
  Attempt a;
  // The path was checked in one(); O_NOFOLLOW also refuses a symlink as the last component.
  std::string file = dir_ + "/" + slot.Path;
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) {
    const int code = errno;
    a.err = errnoError(code, "打开 " + slot.Path + " 失败");
    return a;
  }
  // The body length comes from the manifest size; each fresh read adds to sent_ and may emit
  // progress.
  countReader reader(fd.get(), sizes_.at(slot.Path), watch, [this](std::int64_t fresh) {
    sent_ += fresh;
    progress(false);
  });

  http::HttpRequest req;
  req.method = slot.Method.empty() ? "PUT" : slot.Method;
  // Server-path slots are resolved against the client's base and get its credentials; storage URLs
  // are sent as given without them.
  req.url = slot.serverPath() ? client_.url(slot.URL) : slot.URL;
  req.body = reader.body();
  for (const auto& [name, value] : slot.Headers) req.headers.add(name, value);
  if (slot.serverPath()) client_.auth(req.headers);

  std::string reply;
  // Only the first 2048 bytes of the reply are kept for the error text.
  req.onData = [&reply](std::string_view chunk) -> Error {
    if (reply.size() < 2048) reply.append(chunk.substr(0, 2048 - reply.size()));
    return {};
  };
  // Stamped before sending, so the idle clock starts even if no byte is ever read.
  watch.stamp();
  req.onProgress = [&](const http::TransferProgress&) -> Error {
    auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
    auto idle = now - std::chrono::nanoseconds(watch.lastRead.load());
    // Once the whole body has been read, the longer reply limit applies, so an 800 ms wait for a
    // reply survives a 300 ms body limit.
    auto limit = watch.eof ? timings_.replyStall : timings_.bodyStall;
    // Returning an error from the progress callback aborts the request with the Stall tag.
    if (idle > limit) return Error::typed(kStalled, Stall{});
    return {};
  };

  auto request = Context::withCancel(ctx);
  Result<http::HttpResponse> res = client_.HTTP->send(request, req);
  if (!res) {
    a.stalled = res.error().is<Stall>();
    if (a.stalled) ++stalls_;
    a.err = res.error();
    return a;
  }
  a.status = res->status;
  // A non-2xx status becomes an error holding the status and the trimmed start of the reply.
  if (a.status < 200 || a.status > 299)
    a.err = Error("HTTP " + std::to_string(a.status) + ": " + std::string(trimAsciiSpace(reply)));
  return a;
}

}  // namespace tavo::encoder
