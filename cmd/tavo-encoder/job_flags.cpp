#include "cmd/tavo-encoder/job_flags.h"

#include <filesystem>

#include "cmd/tavo-encoder/tool_lookup.h"
#include "cmd/tavo-encoder/work_folder.h"
#include "internal/app/contract/encoder_contract.h"
#include "internal/platform/base/environment.h"

namespace tavo::cmd {
namespace {

namespace flag = contract::flag;

// Children run in other folders (the output folder, the download folder), so a relative path
// from the caller is fixed against the caller's folder once, before any of them starts.
std::string absoluteFromHere(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.lexically_normal().string();
}

// Bare names are looked up on PATH; anything with a "/" is a path.
std::string toolPath(const std::string& value) {
  std::string found = resolveTool(value);
  return found.find('/') == std::string::npos ? found : absoluteFromHere(found);
}

}  // namespace

void ToolFlags::declareWork(flags::FlagSet& set) {
  set.addString(std::string(flag::kWork), &work, defaultWorkDir(), "临时目录");
}

void ToolFlags::declareTools(flags::FlagSet& set) {
  set.addString(std::string(flag::kFFmpeg), &ffmpeg, defaultBin("ffmpeg"), "ffmpeg 路径");
  set.addString(std::string(flag::kFFprobe), &ffprobe, defaultBin("ffprobe"), "ffprobe 路径");
}

void ToolFlags::declareWorkers(flags::FlagSet& set) {
  set.addInt(std::string(flag::kWorkers), &workers, contract::kDefaultUploadWorkers, "同时上传几个文件");
}

void ToolFlags::declareYTDLP(flags::FlagSet& set) {
  set.addString(std::string(flag::kYTDLP), &ytdlp, defaultBin("yt-dlp"), "yt-dlp 路径（解析网页视频）");
}

void ToolFlags::fill(encoder::JobOptions& options) const {
  options.WorkDir = absoluteFromHere(work);
  options.FFmpeg = toolPath(ffmpeg);
  options.FFprobe = toolPath(ffprobe);
  options.Workers = workers;
  std::string ytdlpPath = toolPath(ytdlp);
  std::error_code ec;
  options.YTDLP = !ytdlpPath.empty() && std::filesystem::exists(ytdlpPath, ec) ? ytdlpPath : "";
}

std::string sessionToken() {
  return env(std::string(contract::kSessionVariable).c_str());
}

Error ToolFlags::checkWorkFolder() const {
  if (work != defaultWorkDir()) return {};
  return ensurePrivateFolder(work);
}

}  // namespace tavo::cmd
