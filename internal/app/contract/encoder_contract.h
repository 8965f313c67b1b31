#pragma once

// What tavo-encoder and the applications that run it agree on: the command line, exit codes,
// event names and keys, and the texts a reader looks for in the stream. The encoder writes these
// and the uploader reads them; both include this header, so it depends on nothing but the
// standard library.

#include <string_view>

namespace tavo::contract {

// The commands, the first argument.
namespace command {
inline constexpr std::string_view kRun = "run";
inline constexpr std::string_view kWatch = "watch";
inline constexpr std::string_view kProbe = "probe";
inline constexpr std::string_view kVersion = "version";
}  // namespace command

// Flag names of `run` and `watch`, without the dashes. The uploader passes each as one
// "--name=value" item and puts "--" before run's source, so no value is ever read as a flag.
namespace flag {
// Both commands.
inline constexpr std::string_view kServer = "server";
inline constexpr std::string_view kWork = "work";
inline constexpr std::string_view kFFmpeg = "ffmpeg";
inline constexpr std::string_view kFFprobe = "ffprobe";
inline constexpr std::string_view kWorkers = "workers";
inline constexpr std::string_view kYTDLP = "ytdlp";
// `run`.
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kCategory = "category";
inline constexpr std::string_view kSeries = "series";
inline constexpr std::string_view kSeason = "season";
inline constexpr std::string_view kEpisode = "episode";
inline constexpr std::string_view kWatermark = "watermark";
inline constexpr std::string_view kProfile = "profile";
inline constexpr std::string_view kPoster = "poster";
inline constexpr std::string_view kPreset = "preset";
inline constexpr std::string_view kReferer = "referer";
inline constexpr std::string_view kClientId = "client-id";
inline constexpr std::string_view kClientName = "client-name";
inline constexpr std::string_view kForce = "force";
inline constexpr std::string_view kUserAgent = "ua";
// `watch`.
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kFolder = "folder";
}  // namespace flag

// The login token reaches `run` and `watch` in this environment variable, never on argv, where
// every user of the computer can read it.
inline constexpr std::string_view kSessionVariable = "TAVO_SESSION";
// An API key for `run`, in this environment variable; when set it wins over the session.
inline constexpr std::string_view kApiKeyVariable = "TAVO_API_KEY";

// Exit codes of `run` (0, 1, 2, 5, 130) and `watch` (3, 4 besides 0, 1, 2, 130).
namespace exit_code {
inline constexpr int kDone = 0;
inline constexpr int kError = 1;
inline constexpr int kUsage = 2;
inline constexpr int kDisabled = 3;
inline constexpr int kExpired = 4;
inline constexpr int kDuplicate = 5;
inline constexpr int kStopped = 130;  // cancelled or paused; the last line tells which
}  // namespace exit_code

// The key every line carries, and the events of `run`, `probe` and `watch`.
inline constexpr std::string_view kEventKey = "event";
namespace event {
inline constexpr std::string_view kStage = "stage";
inline constexpr std::string_view kResume = "resume";
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kLog = "log";
inline constexpr std::string_view kWarn = "warn";
inline constexpr std::string_view kProgress = "progress";
inline constexpr std::string_view kDuplicate = "duplicate";
inline constexpr std::string_view kEncoded = "encoded";
inline constexpr std::string_view kRegistered = "registered";
inline constexpr std::string_view kRetry = "retry";
inline constexpr std::string_view kPoster = "poster";
inline constexpr std::string_view kDone = "done";
inline constexpr std::string_view kDuplicateStop = "duplicate_stop";
inline constexpr std::string_view kCancelled = "cancelled";
inline constexpr std::string_view kPaused = "paused";
inline constexpr std::string_view kError = "error";
inline constexpr std::string_view kProbe = "probe";
inline constexpr std::string_view kWatching = "watching";
inline constexpr std::string_view kBeat = "beat";
inline constexpr std::string_view kRemoteTask = "rtask";
inline constexpr std::string_view kDisabled = "disabled";
inline constexpr std::string_view kExpired = "expired";
}  // namespace event

// Keys of the events besides "event".
namespace key {
inline constexpr std::string_view kMsg = "msg";
inline constexpr std::string_view kStage = "stage";
inline constexpr std::string_view kP = "p";
inline constexpr std::string_view kBytes = "bytes";
inline constexpr std::string_view kTotalBytes = "total_bytes";
inline constexpr std::string_view kSpeed = "speed";
inline constexpr std::string_view kDone = "done";
inline constexpr std::string_view kTotal = "total";
inline constexpr std::string_view kPhase = "phase";
inline constexpr std::string_view kVid = "vid";
inline constexpr std::string_view kSegments = "segments";
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kRenditions = "renditions";
inline constexpr std::string_view kFiles = "files";
inline constexpr std::string_view kDuration = "duration";
inline constexpr std::string_view kMissing = "missing";
inline constexpr std::string_view kOk = "ok";
inline constexpr std::string_view kFolder = "folder";
inline constexpr std::string_view kWidth = "width";
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kVcodec = "vcodec";
inline constexpr std::string_view kHdr = "hdr";
inline constexpr std::string_view kAudio = "audio";
// The device agent's "rtask" line: the task, its state and the Unix seconds it was written at,
// besides stage, p, msg, vid, title and duration above.
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kFile = "file";
inline constexpr std::string_view kSeries = "series";
inline constexpr std::string_view kEpisode = "episode";
inline constexpr std::string_view kState = "state";
inline constexpr std::string_view kAt = "at";
inline constexpr std::string_view kSrcBytes = "src_bytes";
inline constexpr std::string_view kOutBytes = "out_bytes";
}  // namespace key

// The states of an "rtask" line: queued, then running, then one of the three that end a task.
namespace task_state {
inline constexpr std::string_view kQueued = "queued";
inline constexpr std::string_view kRunning = "running";
inline constexpr std::string_view kDone = "done";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kPaused = "paused";
}  // namespace task_state

// The stages of an "rtask" line before the job's own: getting the input, then preparing the job.
namespace task_stage {
inline constexpr std::string_view kDownload = "download";  // a source file the server keeps
inline constexpr std::string_view kParse = "parse";        // the server resolves a link
inline constexpr std::string_view kPrepare = "prepare";
}  // namespace task_stage

// The stages of `run`, in the order they come.
namespace stage {
inline constexpr std::string_view kConfig = "config";
inline constexpr std::string_view kDownload = "download";
inline constexpr std::string_view kTranscode = "transcode";
inline constexpr std::string_view kInit = "init";
inline constexpr std::string_view kUpload = "upload";
inline constexpr std::string_view kVerify = "verify";
inline constexpr std::string_view kPoster = "poster";
inline constexpr std::string_view kDone = "done";
}  // namespace stage

// The "phase" of a "resume" event: the phase the job folder saved ("transcoding" once the key is
// made, "encoded" once the package is complete; also the job state's own), or the stage a resumed
// job goes on with.
namespace resume_phase {
inline constexpr std::string_view kTranscoding = "transcoding";
inline constexpr std::string_view kEncoded = "encoded";
inline constexpr std::string_view kTranscode = stage::kTranscode;  // with the kept segments
inline constexpr std::string_view kUpload = stage::kUpload;        // a saved registration confirmed
}  // namespace resume_phase

// Texts both sides must spell alike.
inline constexpr std::string_view kLoginExpired = "登录已过期，请重新登录";
// A job's error text holding this ends the uploader's session.
inline constexpr std::string_view kLoginExpiredMark = "登录已过期";
inline constexpr std::string_view kDeviceDisabled = "这台电脑已被管理员禁用";
// A failure whose reason starts with this is a duplicate stop, not a fault of the job.
inline constexpr std::string_view kDuplicatePrefix = "重复";
inline constexpr std::string_view kDuplicateStopped = "重复，已自动停止：";
// A remote task stopped on this computer mid-job, by the agent or by the uploader stopping it.
inline constexpr std::string_view kTaskPausedHere = "电脑端已停止，已转好的部分保留";
// A log line of `watch` starting with this tells that a heartbeat failed.
inline constexpr std::string_view kBeatFailed = "心跳失败";

// Upload workers of `run` unless -workers says otherwise.
inline constexpr int kDefaultUploadWorkers = 12;

}  // namespace tavo::contract
