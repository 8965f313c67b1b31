#include "internal/encoder/fetch/ytdlp_fetch.h"

#include <re2/re2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>

#include "internal/app/contract/encoder_contract.h"
#include "internal/app/unicode_text.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/fetch/child_watch.h"
#include "internal/encoder/fetch/disk_room.h"
#include "internal/encoder/fetch/fetch_child.h"
#include "internal/encoder/fetch/filtering_proxy.h"
#include "internal/encoder/fetch/link_client.h"
#include "internal/encoder/fetch/link_rules.h"
#include "internal/encoder/fetch/part_join.h"
#include "internal/encoder/fetch/stream_fetch.h"
#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/stall_watch.h"
#include "internal/platform/base/throttle.h"
#include "internal/platform/process/run.h"
#include "internal/platform/process/start_error.h"

namespace tavo::encoder {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string failureText(const process::Outcome& out) {
  std::string tail = lastLines(out.errorTail, 2);
  if (std::size_t at = tail.rfind("ERROR:"); at != std::string::npos)
    return std::string(app::trimUnicodeSpace(std::string_view(tail).substr(at + 6)));
  if (!app::trimUnicodeSpace(tail).empty()) return tail;
  return out.status.text();
}

// The folder yt-dlp is told to find ffmpeg and ffprobe in, and its whole PATH: kept empty, so
// that no merge, fixup or post-processor of its own can start a program that reads the download.
constexpr const char* kNoPrograms = "ytdl-no-programs";

// Where yt-dlp of a public-only fetch finds the filtering proxy inside its own network.
constexpr int kIsolatedProxyPort = 3128;
constexpr const char* kNoIsolation = "无法隔离 yt-dlp 的网络，不用它解析这个网页";

std::vector<std::string> ytdlNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("ytdl.")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Only a regular file of our own counts; a planted link is not followed.
bool downloaded(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(p, ec))) return false;
  return fs::file_size(p, ec) > 0 && !ec;
}

// What yt-dlp has written so far: the sizes of its files in the folder.
std::int64_t writtenBytes(const std::string& dir) {
  std::int64_t total = 0;
  for (const auto& name : ytdlNames(dir)) {
    struct stat st {};
    if (::lstat((fs::path(dir) / name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += st.st_size;
  }
  return total;
}

// Parts of an earlier attempt would be joined with this one's.
void removeOldParts(const std::string& dir) {
  for (const auto& name : ytdlNames(dir))
    if (isPartName(name)) ::unlink((fs::path(dir) / name).c_str());
}

// What a failed run wrote would take the room of the page search's own download.
void removeWritten(const std::string& dir) {
  for (const auto& name : ytdlNames(dir)) ::unlink((fs::path(dir) / name).c_str());
}

Result<std::string> emptyFolder(const std::string& dir) {
  const fs::path p = fs::path(dir) / kNoPrograms;
  std::error_code ec;
  fs::remove_all(p, ec);
  if (::mkdir(p.c_str(), 0700) != 0) return errnoError(errno, "创建文件夹失败", p.string());
  return fs::absolute(p, ec).string();
}

// The download: separate parts joined by us, else the one file yt-dlp wrote. Its extension is
// the server's word (.vob, .mts, .mxf ...): the video check that follows judges what it holds.
Result<std::string> downloadedFile(const Context::Ptr& ctx, const FetchOptions& o) {
  std::vector<std::string> parts;
  std::string single, other;
  for (const auto& name : ytdlNames(o.Dir)) {
    fs::path p = fs::path(o.Dir) / name;
    if (!downloaded(p)) continue;
    if (isPartName(name))
      parts.push_back(p.string());
    else if (single.empty() && isDirectMediaExtension(pathExtension(name)))
      single = p.string();
    else if (other.empty())
      other = p.string();
  }
  if (!parts.empty()) return joinParts(ctx, o, parts);
  if (single.empty()) single = other;
  if (single.empty()) return Error("没有下载到视频文件");
  return single;
}

}  // namespace

Result<FetchResult> fetchYTDLP(const Context::Ptr& ctx, const FetchOptions& o) {
  if (o.Emit) o.Emit(logEvent("解析网页视频"));
  if (::access(kPython3, F_OK) != 0) return Error("没有 python3，无法解析网页");

  removeOldParts(o.Dir);
  auto noPrograms = emptyFolder(o.Dir);
  if (!noPrograms.ok()) return noPrograms.error();

  process::Command cmd = fetchChild(o, kPython3);
  // It starts in the job's own folder, reads no configuration (the user's own, or one in that
  // folder), and finds no program to run.
  cmd.dir = o.Dir;
  cmd.env = {"PATH=" + *noPrograms};
  cmd.args = {o.YTDLP,      "--ignore-config", "--no-playlist", "--newline",
              "--progress", "--no-part",       "--no-mtime",    "--no-warnings"};
  // It only downloads: parts of separate video and sound stay apart (there is no ffmpeg to
  // merge them), and nothing is fixed up afterwards.
  cmd.args.insert(cmd.args.end(), {"-f", "bv*+ba/b", "--fixup", "never", "--ffmpeg-location", *noPrograms});
  cmd.args.insert(cmd.args.end(), {"--user-agent", o.UserAgent, "--print", "before_dl:TITLE:%(title)s",
                                   "--no-simulate", "-o", (fs::path(o.Dir) / "ytdl.%(ext)s").string()});
  if (!o.Referer.empty()) cmd.args.insert(cmd.args.end(), {"--referer", o.Referer});
  if (o.PublicOnly) {
    // Its --proxy is only advice it can be talked out of (a page's smuggled per-request proxy, an
    // ftp format, a websocket): it runs in a network of its own whose one way out is the filtering
    // proxy, and without that network it does not run.
    if (!o.ChildProxyServer) return Error(kNoIsolation);
    cmd.isolatedPort = kIsolatedProxyPort;
    cmd.onIsolatedListener = [&o](UniqueFd listener) {
      o.ChildProxyServer->addListener(std::move(listener));
    };
    cmd.args.insert(cmd.args.end(), {"--proxy", "http://127.0.0.1:" + std::to_string(kIsolatedProxyPort)});
  } else if (!o.ChildProxy.empty()) {
    cmd.args.insert(cmd.args.end(), {"--proxy", o.ChildProxy});
  }
  cmd.args.insert(cmd.args.end(), {"--", o.URL});

  static const RE2 kPercent(R"(\[download\]\s+([0-9.]+)%)");
  std::string title;
  Throttle throttle(300ms, true);
  cmd.onLine = [&](std::string_view line) {
    if (line.starts_with("TITLE:")) {
      title = std::string(app::trimUnicodeSpace(line.substr(6)));
      return;
    }
    double pct = 0;
    if (RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), kPercent, &pct) && throttle.allow() &&
        o.Emit)
      o.Emit(progressEvent(contract::stage::kDownload, std::min(pct / 100, 0.999)));
  };
  // A download that trickles or never ends says nothing of it on yt-dlp's own output: its files
  // are watched, under the rule of every other download, and so is the room left on their disk.
  StallWatch stall(o.StallWindow);
  ChildWatch watch(ctx, ChildWatch::tickFor(o.StallWindow), [&]() -> Error {
    if (Error e = lowOnRoom(o.Dir)) return e;
    if (o.StallWindow.count() > 0 && stall.stalled(writtenBytes(o.Dir)))
      return Error::typed(StallWatch::text(o.StallWindow), Stalled{});
    return {};
  });
  auto out = process::run(watch.context(), cmd);
  Error stopped = watch.stop();
  if (stopped || !out.ok() || !out->status.success()) removeWritten(o.Dir);
  if (stopped && !ctx->done()) return stopped;
  if (!out.ok()) {
    const auto* start = out.error().find<process::StartError>();
    if (start && start->isolation) return Error::wrap(std::string(kNoIsolation) + "：", out.error());
    return out.error();
  }
  if (out->cancelled && ctx->done()) return ctx->err();
  if (!out->status.success()) return Error(failureText(*out));
  auto file = downloadedFile(ctx, o);
  if (!file.ok()) return file.error();
  return FetchResult{*file, title};
}

}  // namespace tavo::encoder
