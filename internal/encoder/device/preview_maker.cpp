/*
 * Makes a preview on the device: SafePath checks the relative path, a probe of the file's length
 * picks the start, ffmpeg writes a 20-second clip into a fresh private folder, and sendPreview
 * PUTs the clip or an error text to the server. Every path ends in exactly one sendPreview call,
 * and the folder, once made, is removed whatever ffmpeg did.
 */
#include "internal/encoder/device/preview_maker.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "internal/platform/base/ascii.h"
#include "internal/platform/base/environment.h"
#include "internal/platform/base/url_escape.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/number_text.h"
#include "internal/transcode/probe.h"

namespace tavo::encoder {
namespace {

constexpr double kClipSeconds = 20;
constexpr double kLongFile = 120;
constexpr double kStartShare = 0.3;
constexpr int64_t kMaxPreviewBytes = 11534336;  // 11 MiB
constexpr auto kFFmpegLimit = std::chrono::seconds(180);

// A new private folder "preview-" plus a random decimal number, the shape the uploader's
// clean-up at start knows.
std::optional<std::string> makeFolder(const std::string& base) {
  std::error_code ignored;
  std::filesystem::create_directories(base, ignored);
  // Up to 100 random names are tried; only a name already taken leads to another try, and any
  // other mkdir or getrandom failure gives up.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint32_t n = 0;
    if (::getrandom(&n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) return std::nullopt;
    std::string path = base + "/preview-" + std::to_string(n);
    // Mode 0700 keeps the folder to the current user.
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

double previewStart(double duration) {
  // Example: a 200-second file starts at 60 s; one of exactly 120 s starts at 0.
  return duration > kLongFile ? kStartShare * duration : 0;
}

std::vector<std::string> previewArgs(double start, const std::string& input, const std::string& output) {
  std::vector<std::string> args = transcode::localInput(input);
  // These go before the input arguments, so -ss seeks in the input rather than decoding up to the
  // start.
  args.insert(args.begin(),
              {"-hide_banner", "-loglevel", "error", "-y", "-ss", transcode::formatFixed(start, 1)});
  // Scales down to at most 360 lines and rounds both sides to even numbers, which yuv420p needs;
  // -fs stops writing at the 11 MiB cap.
  args.insert(
      args.end(),
      {"-t",        transcode::formatPlain(kClipSeconds),
       "-vf",       "scale=-2:360:force_original_aspect_ratio=decrease,scale=trunc(iw/2)*2:trunc(ih/2)*2",
       "-pix_fmt",  "yuv420p",
       "-c:v",      "libx264",
       "-preset",   "ultrafast",
       "-crf",      "31",
       "-maxrate",  "1200k",
       "-bufsize",  "2400k",
       "-c:a",      "aac",
       "-b:a",      "64k",
       "-ac",       "2",
       "-movflags", "+faststart",
       "-fs",       std::to_string(kMaxPreviewBytes),
       output});
  return args;
}

void sendPreview(const Context::Ptr& ctx, AgentCore& core, const std::string& relative,
                 std::optional<std::string> bytes, const std::string& error,
                 std::chrono::milliseconds limit) {
  std::map<std::string, std::string> query{{"file", relative}, {"id", core.o.ID}};
  if (!error.empty()) query["error"] = error;
  http::HttpRequest req;
  req.method = "PUT";
  req.url = core.cl.url("/api/device/preview?" + formEncode(query));
  req.headers.set("Content-Type", "video/mp4");
  core.cl.auth(req.headers);
  // An error answer carries an empty body.
  req.body = http::RequestBody::fromString(bytes ? std::move(*bytes) : std::string());
  req.timeout = limit;
  req.maxBodyBytes = 1 << 16;
  req.truncateBody = true;
  // A client of its own that keeps no idle handles, apart from the agent's shared one.
  http::HttpClient::Options o;
  o.maxIdleHandles = 0;
  http::HttpClient client(std::move(o));
  Result<http::HttpResponse> reply = client.send(ctx, req);
  if (!reply) core.logf("预览传不上去：" + reply.error().message());
}

void makePreview(const Context::Ptr& ctx, AgentCore& core, const DirWatcher& dw,
                 const std::string& relative) {
  std::optional<std::string> file = dw.SafePath(relative);
  if (!file) return sendPreview(ctx, core, relative, std::nullopt, "文件不在监控文件夹里，或已经被删除");

  double start = 0;
  auto probe = transcode::ProbeFile(ctx, core.o.Base.FFprobe, *file);
  // Any other probe failure keeps start at 0 and still tries ffmpeg.
  if (probe.ok()) start = previewStart(probe->Duration);
  if (!probe.ok() && probe.error().is<transcode::RefusedFormat>()) {
    // A playlist or the like: ffmpeg would refuse it too, without opening what it names.
    core.logf("预览失败：" + probe.error().message());
    return sendPreview(ctx, core, relative, std::nullopt, "电脑上生成预览失败（视频格式可能不支持）");
  }

  std::optional<std::string> folder;
  // The work folder is tried first, then the system's temporary folder.
  if (!core.o.Base.WorkDir.empty()) folder = makeFolder(core.o.Base.WorkDir);
  if (!folder) folder = makeFolder(tempFolder());
  if (!folder) return sendPreview(ctx, core, relative, std::nullopt, "不能创建临时目录");

  std::string output = *folder + "/p.mp4";
  process::Command cmd;
  cmd.program = core.o.Base.FFmpeg.empty() ? "ffmpeg" : core.o.Base.FFmpeg;
  cmd.args = previewArgs(start, *file, output);
  cmd.mergeStderr = true;
  // Merged output is capped at 64 KiB (64 << 10) and is used only in the failure log.
  cmd.outputLimit = 64 << 10;
  // The 180-second limit bounds ffmpeg alone, not the upload that follows.
  auto limited = Context::withTimeout(ctx, kFFmpegLimit);
  auto ran = process::run(limited, cmd);
  if (!ran.ok() || !ran->status.success()) {
    std::string why = ran.ok() ? ran->status.text() : ran.error().message();
    std::string out = ran.ok() ? std::string(trimAsciiSpace(ran->output)) : std::string();
    core.logf("预览失败：" + why + " " + out);
    sendPreview(ctx, core, relative, std::nullopt, "电脑上生成预览失败（视频格式可能不支持）");
  } else {
    std::ifstream in(output, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read that failed other than by reaching the end discards what was read, so a half-read
    // clip is reported as a failure.
    if (!in.good() && !in.eof()) bytes.clear();
    if (bytes.empty())
      sendPreview(ctx, core, relative, std::nullopt, "电脑上生成预览失败");
    else
      sendPreview(ctx, core, relative, std::move(bytes), "");
  }
  std::error_code ignored;
  std::filesystem::remove_all(*folder, ignored);
}

}  // namespace tavo::encoder
