#include "internal/encoder/fetch/ytdlp_fetch.h"

#include <re2/re2.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "internal/app/contract/encoder_contract.h"
#include "internal/app/unicode_text.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/fetch/fetch_child.h"
#include "internal/encoder/fetch/link_rules.h"
#include "internal/encoder/fetch/stream_fetch.h"
#include "internal/platform/base/throttle.h"
#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/run.h"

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

std::string downloadedFile(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("ytdl.")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    fs::path p = fs::path(dir) / name;
    // Only a regular file of our own counts; a planted link is not followed.
    if (!fs::is_regular_file(fs::symlink_status(p, ec))) continue;
    if (fs::file_size(p, ec) > 0 && !ec && isDirectMediaExtension(pathExtension(name))) return p.string();
  }
  return {};
}

}  // namespace

std::string ffmpegFolder(const std::string& ffmpeg) {
  std::string resolved = process::findExecutable(ffmpeg);
  if (resolved.empty()) return {};
  std::error_code ec;
  fs::path abs = fs::absolute(resolved, ec);
  if (ec) return {};
  return abs.parent_path().string();
}

Result<FetchResult> fetchYTDLP(const Context::Ptr& ctx, const FetchOptions& o) {
  if (o.Emit) o.Emit(logEvent("解析网页视频"));
  if (::access(kPython3, F_OK) != 0) return Error("没有 python3，无法解析网页");

  process::Command cmd = fetchChild(o, kPython3);
  // yt-dlp reads a config file from its working folder: give it the job's own folder.
  cmd.dir = o.Dir;
  cmd.args = {o.YTDLP,      "--no-playlist", "--newline", "--progress", "--no-part",
              "--no-mtime", "--no-warnings", "-f",        "bv*+ba/b",   "--merge-output-format",
              "mp4"};
  if (std::string folder = ffmpegFolder(o.FFmpeg); !folder.empty())
    cmd.args.insert(cmd.args.end(), {"--ffmpeg-location", folder});
  cmd.args.insert(cmd.args.end(), {"--user-agent", o.UserAgent, "--print", "before_dl:TITLE:%(title)s",
                                   "--no-simulate", "-o", (fs::path(o.Dir) / "ytdl.%(ext)s").string()});
  if (!o.Referer.empty()) cmd.args.insert(cmd.args.end(), {"--referer", o.Referer});
  if (!o.ChildProxy.empty()) cmd.args.insert(cmd.args.end(), {"--proxy", o.ChildProxy});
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
  auto out = process::run(ctx, cmd);
  if (!out.ok()) return out.error();
  if (out->cancelled && ctx->done()) return ctx->err();
  if (!out->status.success()) return Error(failureText(*out));
  std::string file = downloadedFile(o.Dir);
  if (file.empty()) return Error("没有下载到视频文件");
  return FetchResult{file, title};
}

}  // namespace tavo::encoder
