/*
 * Downloads an HLS or DASH stream with ffmpeg. fetchStream first refuses live or nested HLS
 * playlists, a check skipped for DASH, and probes the duration with ffprobe. It then runs ffmpeg
 * stream copy into download.mp4, then download.mkv, and once more without the picky options when
 * ffmpeg rejects them. runFFmpegProgress collects ffmpeg's progress lines into counters shared
 * under a mutex and emits throttled progress events. A ChildWatch beside it stops ffmpeg when the
 * disk runs low or nothing has changed for a whole stall window.
 */
#include "internal/encoder/fetch/stream_fetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "internal/app/unicode_text.h"
#include "internal/app/url.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/fetch/child_watch.h"
#include "internal/encoder/fetch/disk_room.h"
#include "internal/encoder/fetch/fetch_child.h"
#include "internal/encoder/fetch/link_client.h"
#include "internal/encoder/fetch/link_rules.h"
#include "internal/encoder/fetch/live_playlist.h"
#include "internal/platform/base/stall_watch.h"
#include "internal/platform/base/throttle.h"
#include "internal/platform/process/run.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;

std::int64_t parseInt(std::string_view s) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number; "12x", "" or "N/A" give 0, with no error.
  return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

// The input side of every ffmpeg and ffprobe run of one stream; `picky` adds the options that
// let a playlist name segments of any extension.
std::vector<std::string> inputOptions(const FetchOptions& o, const std::string& format, bool picky) {
  // rw_timeout is in microseconds, so ffmpeg gives up on an I/O step after 30 seconds.
  std::vector<std::string> a = {"-user_agent", o.UserAgent, "-rw_timeout", "30000000"};
  if (o.PublicOnly) {
    std::string protocols = "http,https,tcp,tls,crypto";
    if (!o.ChildProxy.empty()) protocols += ",httpproxy";
    // The whitelist limits which protocols ffmpeg may open for public-only fetches; httpproxy is
    // added only when a proxy is set.
    a.insert(a.end(), {"-protocol_whitelist", protocols});
    // Every connection goes through the filtering proxy, which refuses non-public addresses.
    if (!o.ChildProxy.empty()) a.insert(a.end(), {"-http_proxy", o.ChildProxy});
  }
  // Each header ends in CRLF, as ffmpeg's -headers option expects.
  if (!o.Referer.empty()) a.insert(a.end(), {"-headers", "Referer: " + o.Referer + "\r\n"});
  if (picky) a.insert(a.end(), {"-allowed_extensions", "ALL", "-extension_picky", "0"});
  if (!format.empty()) a.insert(a.end(), {"-f", format});
  // -i comes last so that every option before it applies to this input.
  a.insert(a.end(), {"-i", o.URL});
  return a;
}

double probeDuration(const Context::Ptr& ctx, const FetchOptions& o, const std::string& format) {
  process::Command cmd = fetchChild(o, o.FFprobe);
  cmd.args = {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0"};
  auto in = inputOptions(o, format, false);
  cmd.args.insert(cmd.args.end(), in.begin(), in.end());
  // The probe gets its own 40-second limit inside the job's context.
  auto limited = Context::withTimeout(ctx, 40s);
  auto out = process::run(limited, cmd);
  if (!out.ok() || !out->status.success()) return 0;
  std::string_view text = app::trimUnicodeSpace(out->output);
  double secs = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), secs);
  // A failed run, a partial parse, NaN, infinity or a negative value all give 0, meaning the
  // duration is unknown.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(secs) || secs < 0) return 0;
  return secs;
}

// Signs that ffmpeg is still at work: its progress counters, and its output file's size and
// modification time (the faststart pass rewrites the file in place and reports nothing).
struct Signs {
  std::int64_t bytes = 0;
  std::int64_t outTime = 0;
  // Size -1 means the file was never seen, which tells a missing output apart from an empty one.
  std::int64_t size = -1;
  std::int64_t modified = 0;
  bool operator==(const Signs&) const = default;
};

void outputSigns(const std::string& path, Signs& s) {
  struct stat st {};
  // When stat fails, the size and time are left as they were.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return;
  s.size = static_cast<std::int64_t>(st.st_size);
  s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::int64_t fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

}  // namespace

std::string lastLines(std::string_view text, int n) {
  text = app::trimUnicodeSpace(text);
  std::vector<std::string_view> lines;
  while (true) {
    std::size_t nl = text.find('\n');
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  std::string out;
  // Keeps only the last n lines: "a\nb\nc\nd" with n 3 gives "b | c | d".
  for (std::size_t i = lines.size() > std::size_t(n) ? lines.size() - n : 0; i < lines.size(); ++i) {
    if (!out.empty()) out += " | ";
    out += lines[i];
  }
  return out;
}

Error runFFmpegProgress(const Context::Ptr& ctx, process::Command cmd, const Emit& emit, double duration,
                        std::chrono::milliseconds stallWindow, const std::string& output) {
  auto start = std::chrono::steady_clock::now();
  std::mutex mu;
  Signs signs;  // the progress counters, guarded by mu
  Throttle throttle(300ms, true);
  cmd.onLine = [&](std::string_view line) {
    if (line.starts_with("total_size=")) {
      std::lock_guard lock(mu);
      // Negative sizes are clamped to 0.
      signs.bytes = std::max<std::int64_t>(0, parseInt(line.substr(11)));
    } else if (line.starts_with("out_time_us=")) {
      std::int64_t us = parseInt(line.substr(12)), bytes;
      {
        std::lock_guard lock(mu);
        signs.outTime = us;
        bytes = signs.bytes;
      }
      // The counters are updated for every line, but only the events are throttled.
      if (!throttle.allow()) return;
      double secs =
          std::max(0.1, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      std::optional<double> p;
      // For example, 30 s out of a 120 s duration gives 0.25; the cap of 0.999 keeps the bar short
      // of full until ffmpeg ends, and an unknown duration gives no fraction.
      if (duration > 0) p = std::min(double(us) / 1e6 / duration, 0.999);
      // The rate is bytes over elapsed time, with at least 0.1 s elapsed so an early line does not
      // divide by zero.
      if (emit) emit(downloadProgressEvent(bytes, double(bytes) / secs, p));
    }
  };
  // ffmpeg blocked in a playlist that never grows writes nothing at all, so the watch runs beside
  // it and stops it once nothing has changed for a whole window, or once its disk runs low.
  Signs seen;
  auto lastChange = start;
  const std::string outDir =
      output.empty() ? std::string() : std::filesystem::path(output).parent_path().string();
  ChildWatch watch(ctx, ChildWatch::tickFor(stallWindow), [&]() -> Error {
    // The disk check runs even when no stall window is set.
    if (!outDir.empty())
      if (Error e = lowOnRoom(outDir)) return e;
    if (stallWindow.count() <= 0) return {};
    Signs now;
    {
      std::lock_guard lock(mu);
      now = signs;
    }
    // The file's size and modification time join the counters, so a faststart rewrite also counts
    // as a change.
    outputSigns(output, now);
    auto t = std::chrono::steady_clock::now();
    // Any change restarts the window: with a 60 s window, 60 s of identical signs stops ffmpeg as
    // Stalled.
    if (now != seen) {
      seen = now;
      lastChange = t;
    } else if (t - lastChange >= stallWindow) {
      return Error::typed(StallWatch::text(stallWindow), Stalled{});
    }
    return {};
  });
  // ffmpeg runs under the watch's context, so an error from the watch cancels it.
  auto out = process::run(watch.context(), cmd);
  // The watch's error is returned unless the job itself ended; in that case the job's own error is
  // returned below.
  if (Error stopped = watch.stop(); stopped && !ctx->done()) return stopped;
  if (!out.ok()) return out.error();
  if (out->cancelled && ctx->done()) return ctx->err();
  // The exit status is reported with the last three lines ffmpeg wrote to stderr.
  if (!out->status.success()) return Error(out->status.text() + ": " + lastLines(out->errorTail, 3));
  return {};
}

Result<FetchResult> fetchStream(const Context::Ptr& ctx, const FetchOptions& o, const std::string& name,
                                const std::string& format) {
  if (o.Emit) o.Emit(logEvent("下载流媒体（m3u8/mpd）"));
  auto link = app::Url::parse(o.URL);
  // The playlist check is skipped for forced DASH and for links whose path ends in .mpd.
  if (format != "dash" && !(link.ok() && pathExtension(link->path) == ".mpd")) {
    if (Error e = refuseBadPlaylists(ctx, o)) return e;
  }
  double duration = probeDuration(ctx, o, format);
  auto attempt = [&](const std::string& ext, bool picky) -> Error {
    std::string out = (std::filesystem::path(o.Dir) / ("download" + ext)).string();
    std::error_code ec;
    std::filesystem::remove(out, ec);  // ffmpeg writes anew; nothing planted there is followed
    process::Command cmd = fetchChild(o, o.FFmpeg);
    std::vector<std::string>& args = cmd.args;
    args = {"-hide_banner", "-nostdin", "-y", "-progress", "pipe:1", "-nostats"};
    auto in = inputOptions(o, format, picky);
    args.insert(args.end(), in.begin(), in.end());
    args.insert(args.end(), {"-c", "copy"});
    // aac_adtstoasc makes ADTS AAC from transport streams fit mp4, and faststart moves the index
    // to the front in a second pass.
    if (ext == ".mp4") args.insert(args.end(), {"-bsf:a", "aac_adtstoasc", "-movflags", "+faststart"});
    args.push_back(out);
    Error e = runFFmpegProgress(ctx, std::move(cmd), o.Emit, duration, o.StallWindow, out);
    // A missing or zero-size file after a clean exit still counts as a failure.
    if (!e && fileSize(out) <= 0) e = Error("下载结果为空");
    // A failed attempt's file is removed, so no partial download is left under the final name.
    if (e) std::filesystem::remove(out, ec);
    return e;
  };
  Error last;
  for (const char* ext : {".mp4", ".mkv"}) {
    last = attempt(ext, true);
    if (!last)
      return FetchResult{(std::filesystem::path(o.Dir) / (std::string("download") + ext)).string(), name};
    if (ctx->done()) return ctx->err();
    // A stream that stopped coming stops in any container, and a full disk is full for both.
    if (last.is<Stalled>() || last.is<OutOfRoom>()) break;
  }
  // The fallback is chosen by the error text naming the option. It tries mkv only, without the
  // picky options.
  if (last.message().find("extension_picky") != std::string::npos) {
    // An ffmpeg that does not know the picky options: once more without them.
    last = attempt(".mkv", false);
    if (!last) return FetchResult{(std::filesystem::path(o.Dir) / "download.mkv").string(), name};
    if (ctx->done()) return ctx->err();
  }
  return Error::wrap("下载流媒体失败: ", last);
}

}  // namespace tavo::encoder
