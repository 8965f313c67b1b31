#include "cmd/tavo-encoder/job_flags.h"

#include <filesystem>

#include "cmd/tavo-encoder/tool_lookup.h"
#include "cmd/tavo-encoder/work_folder.h"
#include "internal/app/encoder_contract.h"

namespace tavo::cmd {

void ToolFlags::declareWork(flags::FlagSet& set) {
  set.addString("work", &work, defaultWorkDir(), "临时目录");
}

void ToolFlags::declareTools(flags::FlagSet& set) {
  set.addString("ffmpeg", &ffmpeg, defaultBin("ffmpeg"), "ffmpeg 路径");
  set.addString("ffprobe", &ffprobe, defaultBin("ffprobe"), "ffprobe 路径");
}

void ToolFlags::declareWorkers(flags::FlagSet& set) {
  set.addInt("workers", &workers, contract::kDefaultUploadWorkers, "同时上传几个文件");
}

void ToolFlags::declareYTDLP(flags::FlagSet& set) {
  set.addString("ytdlp", &ytdlp, defaultBin("yt-dlp"), "yt-dlp 路径（解析网页视频）");
}

void ToolFlags::fill(encoder::JobOptions& options) const {
  options.WorkDir = work;
  options.FFmpeg = resolveTool(ffmpeg);
  options.FFprobe = resolveTool(ffprobe);
  options.Workers = workers;
  std::string ytdlpPath = resolveTool(ytdlp);
  std::error_code ec;
  options.YTDLP = !ytdlpPath.empty() && std::filesystem::exists(ytdlpPath, ec) ? ytdlpPath : "";
}

Error ToolFlags::checkWorkFolder() const {
  if (work != defaultWorkDir()) return {};
  return ensurePrivateFolder(work);
}

}  // namespace tavo::cmd
