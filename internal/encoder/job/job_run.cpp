/*
 * Carries one job through its steps: fetching the server settings, an optional link download, the
 * source probe, the watermark, confirming a saved registration, the duplicate check, encoding,
 * registration, upload, completion and the poster. Each step returns an Error, and the first
 * failure ends the chain. Progress is kept in a jobState written into the job's folder: the source
 * path after a download, the key and phase during and after encoding, and the VID after
 * registration. A later start with the same fingerprint resumes from it. The steps set three
 * flags, and wayOut reads them to abort the registration, release the duplicate claim, and keep or
 * remove the folder; lock_ holds the folder for the object's life.
 */
#include "internal/encoder/job/job_run.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "internal/app/contract/encoder_contract.h"
#include "internal/app/file_fingerprint.h"
#include "internal/app/unicode_text.h"
#include "internal/encoder/core/events.h"
#include "internal/encoder/fetch/check_public_url.h"
#include "internal/encoder/fetch/check_video.h"
#include "internal/encoder/fetch/fetch.h"
#include "internal/encoder/fetch/link_rules.h"
#include "internal/encoder/job/clean_old_jobs.h"
#include "internal/encoder/job/job_fingerprint.h"
#include "internal/encoder/server/errors.h"
#include "internal/encoder/server/job_endpoints.h"
#include "internal/encoder/upload/poster.h"
#include "internal/encoder/upload/uploader.h"
#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/throttle.h"
#include "internal/platform/json/record_writer.h"
#include "internal/transcode/local_input.h"
#include "internal/transcode/probe.h"
#include "internal/transcode/whole_source.h"

namespace tavo::encoder {
namespace fs = std::filesystem;
namespace {

// Times the complete call is sent again after uploading the files its answer names as missing.
constexpr int kCompleteExtraPasses = 3;
// The encoded package's folder inside the job's folder.
constexpr const char* kOutFolder = "out";

// Missing files and non-regular files give 0, which callers read as "no usable file".
int64_t fileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

// The part from the last "." after the last "/"; empty when there is none.
std::string extensionOf(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // "dir/clip.mp4" gives ".mp4"; "a.b/c" gives "" because the dot lies before the last slash.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

std::string baseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  // "dir/clip.mp4" gives "clip"; "dir/.rc" gives "" because the whole name counts as the
  // extension.
  return last.substr(0, last.size() - extensionOf(last).size());
}

std::string fingerprintOrEmpty(const std::string& path) {
  auto fp = app::FileFingerprint(path);
  // A file that cannot be fingerprinted is sent to the server as an empty fingerprint.
  return fp.ok() ? *fp : "";
}

std::string linkTitleNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  // The format "%m-%d %H:%M" always gives 11 characters, well within buf.
  std::strftime(buf, sizeof buf, "%m-%d %H:%M", &local);
  return std::string("网络视频 ") + buf;
}

}  // namespace

// o_ is declared before original_, so it copies options before original_ moves from them.
JobRun::JobRun(Context::Ptr ctx, Emit emit, JobOptions options, PipelineTimings timings)
    : ctx_(std::move(ctx)),
      emit_(std::move(emit)),
      o_(options),
      original_(std::move(options)),
      timings_(timings) {}

Result<JobResult> JobRun::run() {
  auto result = steps();
  // A stop that came while the job was finishing (the parent gone during the complete call or the
  // poster) would leave a done line that no one reads and no folder: the next start would find
  // the job's own video as a duplicate. Paused, it keeps its registration and ends done then.
  if (result.ok() && ctx_->done() && !(o_.UserCancelled && o_.UserCancelled->load())) result = ctx_->err();
  // A success passes an empty Error, so wayOut removes the folder.
  wayOut(result.ok() ? Error() : result.error());
  return result;
}

Result<JobResult> JobRun::steps() {
  // A local source is probed on another thread while prepare talks to the server; the lambda
  // captures copies so the thread never touches this object.
  if (!IsURL(o_.Input))
    probe_ahead_ = std::async(std::launch::async, [ctx = ctx_, ffprobe = o_.FFprobe, input = o_.Input] {
      return transcode::ProbeFile(ctx, ffprobe, input);
    });
  if (Error e = prepare()) return e;
  if (IsURL(o_.Input)) {
    if (Error e = fetchLink()) return e;
  }
  if (Error e = checkSource()) return e;
  if (Error e = prepareWatermark()) return e;
  if (Error e = confirmSaved()) return e;
  // Adopting a VID, an explicit skip, or a saved registration the server just confirmed each
  // bypass the check.
  if (o_.AdoptVID.empty() && !o_.NoDupCheck && !confirmed_) {
    if (Error e = checkDuplicate()) return e;
  }
  if (Error e = encode()) return e;
  if (Error e = registerVideo()) return e;
  if (Error e = upload()) return e;
  if (Error e = verify()) return e;
  poster();
  // A renewal answered after the done line would reach a reader that has already finished.
  if (claim_) claim_->stopRenewing();
  emit_(stageEvent(contract::stage::kDone));
  // The server's completed title is preferred; otherwise the source's base name or the link's
  // title.
  return JobResult{vid_, complete_title_.empty() ? base_name_ : complete_title_, complete_title_};
}

Error JobRun::prepare() {
  if (o_.Server.empty()) return Error("没有设置服务器地址");
  if (o_.APIKey.empty()) {
    // A session token is checked only when no API key is set.
    if (Error e = checkSessionToken(o_.Session)) return e;
  }
  // Workers is fixed before the HTTP client is sized by it.
  if (o_.Workers < 1) o_.Workers = contract::kDefaultUploadWorkers;
  client_ = Client{o_.Server, o_.Session, o_.APIKey, newJobHTTP(o_.Workers)};

  emit_(stageEvent(contract::stage::kConfig));
  auto config = fetchSettings(ctx_, client_);
  if (!config.ok()) return config.error();
  config_ = std::move(*config);
  auto settings = buildTranscode(config_, o_);
  if (!settings.ok()) return settings.error();
  settings_ = std::move(*settings);

  base_name_ = baseNameOf(o_.Input);
  // The fingerprint uses original_, so what the run changes in o_ (a link replaced by its
  // downloaded file) never moves the job to another folder.
  std::string fingerprint = jobFingerprint(config::transcodeJSON(settings_), original_);
  job_dir_ = (fs::path(o_.WorkDir) / jobFolderName(fingerprint)).string();
  std::error_code ec;
  fs::create_directories(job_dir_, ec);
  if (ec) return errnoError(ec.value(), "创建文件夹失败", job_dir_);
  // Another process on the same job keeps its folder untouched.
  auto lock = JobLock::acquire(ctx_, job_dir_, timings_.busyWait);
  if (!lock.ok()) return lock.error();
  lock_.emplace(std::move(*lock));

  // Cleanup runs only after this folder is locked, and it names the folder so it is excluded;
  // utimensat with null times marks the folder as used now.
  cleanOldJobs(o_.WorkDir, job_dir_, kJobMaxAge);
  utimensat(AT_FDCWD, job_dir_.c_str(), nullptr, 0);
  // A state.json with another fingerprint, or none at all, yields a fresh state.
  state_ = loadState(job_dir_, fingerprint);
  folder_action_ = true;
  if (!state_.VID.empty() || !state_.Phase.empty()) emit_(resumeEvent(state_.Phase, state_.VID));
  return {};
}

Error JobRun::fetchLink() {
  // A download saved by an earlier start and not empty is reused with its saved title, and nothing
  // is fetched.
  if (!state_.SrcPath.empty() && fileSize(state_.SrcPath) > 0) {
    o_.Input = state_.SrcPath;
    o_.Title = state_.Title;
    base_name_ = state_.Title;
    emit_(titleEvent(o_.Title));
    return {};
  }
  emit_(stageEvent(contract::stage::kDownload));
  // The server parses a link only when its settings allow it, the run is not public-only and the
  // link is not already direct media.
  if (config_.ParseEnabled && !o_.PublicOnly && !isDirectMediaURL(o_.Input)) {
    emit_(logEvent("用服务器解析链接"));
    auto parsed = parseLink(ctx_, client_, o_.Input);
    if (!parsed.ok() || parsed->URL.empty()) {
      // A cancellation during parsing stops the job instead of falling back to a local download.
      if (ctx_->done()) return ctx_->err();
      std::string msg = "服务器没能解析这个链接，改用本机方式下载";
      if (!parsed.ok())
        if (const auto* api = parsed.error().find<APIError>(); api && !api->Msg.empty())
          msg += "（" + api->Msg + "）";
      emit_(logEvent(msg));
    } else {
      o_.Input = parsed->URL;
      // The parsed address then has to pass CheckPublicURL like any public-only link.
      o_.PublicOnly = true;
      if (o_.Title.empty()) o_.Title = parsed->Title;
    }
  }
  if (o_.PublicOnly) {
    if (Error e = CheckPublicURL(ctx_, o_.Input)) return e;
  }
  FetchOptions f;
  f.URL = o_.Input;
  f.Referer = o_.Referer;
  f.UserAgent = o_.UserAgent;
  f.Dir = (fs::path(job_dir_) / "src").string();
  f.FFmpeg = o_.FFmpeg;
  f.FFprobe = o_.FFprobe;
  f.YTDLP = o_.YTDLP;
  f.Emit = emit_;
  f.PublicOnly = o_.PublicOnly;
  f.StallWindow = timings_.linkStall;
  auto fetched = Fetch(ctx_, f);
  if (!fetched.ok()) return fetched.error();
  transcode::Probe probe;
  if (Error e = checkVideo(ctx_, o_.FFprobe, fetched->Path, &probe)) {
    // Refused, it is no source for a later start: its room goes back to the disk now.
    std::error_code ec;
    fs::remove(fetched->Path, ec);
    return e;
  }
  // The probe from checkVideo is kept, so checkSource does not probe the download a second time.
  source_probe_ = std::move(probe);
  if (o_.Title.empty()) o_.Title = std::string(app::trimUnicodeSpace(fetched->Title));
  // Titles fall back in order: the given title, the server's parsed title, the trimmed download
  // title, then the current time.
  if (o_.Title.empty()) o_.Title = linkTitleNow();
  emit_(titleEvent(o_.Title));
  base_name_ = o_.Title;
  o_.Input = fetched->Path;
  state_.SrcPath = fetched->Path;
  state_.Title = o_.Title;
  // Saved so a restart skips the download.
  saveState();
  return {};
}

Error JobRun::checkSource() {
  if (source_probe_) return {};  // a download was judged when it arrived
  auto probe = probeSource();
  if (probe.ok()) {
    source_probe_ = std::move(*probe);
    return {};
  }
  if (ctx_->done()) return ctx_->err();
  // Only a refused format ends the job here; other probe failures are left to the encode.
  if (probe.error().is<transcode::RefusedFormat>()) return probe.error();
  return {};  // the encode probes again and reports the failure
}

Error JobRun::prepareWatermark() {
  if (!usesWatermark(config_, o_)) return {};
  std::string image = (fs::path(job_dir_) / "watermark.img").string();
  if (Error e = downloadWatermark(ctx_, client_, image)) return Error::wrap("下载水印图片失败: ", e);
  watermark_ = transcode::buildWatermark(config_.Watermark, image);
  return {};
}

// A registration saved with its key is this job's own: confirmed before the duplicate check, which
// would otherwise meet the job's own video (completed by the server while the job was stopped) and
// stop it as a duplicate of itself.
Error JobRun::confirmSaved() {
  // A VID without a key is not confirmed; registerVideo handles it after the encode.
  if (state_.VID.empty() || state_.KeyHex.empty()) return {};
  Error e = confirmVideo(ctx_, client_, state_.VID);
  if (!e) {
    confirmed_ = true;
    return {};
  }
  if (ctx_->done()) return ctx_->err();
  // A refusal discards the saved VID; any other failure ends the job.
  if (isRefusal(e)) {
    state_.VID.clear();  // registered anew after the encode
    return {};
  }
  return e;
}

Error JobRun::checkDuplicate() {
  PrecheckForm form;
  form.Fingerprint = fingerprintOrEmpty(o_.Input);
  form.Size = fileSize(o_.Input);
  // Without a probe the duration is sent as 0.
  form.Duration = source_probe_ ? source_probe_->Duration : 0;
  form.Title = o_.Title.empty() ? base_name_ : o_.Title;
  form.ClientID = o_.ClientID;
  form.ClientName = o_.ClientName;
  form.Force = o_.Force;

  auto reply = precheck(ctx_, client_, form, PrecheckKind::kCheck);
  if (!reply.ok()) {
    const auto* api = reply.error().find<APIError>();
    // The check never stops the job when it fails; a warning is shown unless the status was 404 or
    // the job is cancelled.
    if (api && api->Status != 404 && !ctx_->done())
      emit_(warnEvent("重复检测没做成（" + api->text() + "），继续"));
    return {};
  }
  if (reply->Action == "stop") {
    emit_(duplicateEvent(reply->StopKind, reply->Message));
    // The typed error lets callers recognise a stop from the duplicate check.
    return Error::typed(reply->Message, DuplicateStopError{reply->StopKind, reply->Message});
  }
  if (reply->Action == "warn") emit_(warnEvent(reply->Message));
  // The claim exists only once the check has passed; release_action_ makes wayOut release it on
  // every outcome.
  claim_ = std::make_unique<DuplicateClaim>(ctx_, client_, form, emit_, timings_.claimRenewal);
  release_action_ = true;
  return {};
}

Error JobRun::encode() {
  emit_(stageEvent(contract::stage::kTranscode));
  transcode::EncodeOptions eo;
  eo.Transcode = settings_;
  eo.Profile = o_.Profile;
  eo.Watermark = watermark_;
  eo.KeyHex = state_.KeyHex;
  // A saved "encoded" phase reuses the package in out instead of encoding again.
  eo.SkipEncode = state_.Phase == contract::resume_phase::kEncoded;
  eo.SourceProbe = source_probe_;
  // The key is saved as soon as it is made, so a stop during the encode resumes with the same key;
  // new_key_ tells registerVideo that a saved VID belongs to an older key.
  eo.OnKey = [this](const std::string& key) {
    new_key_ = true;
    state_.KeyHex = key;
    state_.Phase = contract::resume_phase::kTranscoding;
    saveState();
  };
  eo.OnResume = [this](int64_t segments) { emit_(resumeTranscodeEvent(segments)); };
  // At most one progress event every 300 ms.
  Throttle throttle(std::chrono::milliseconds(300), /*strict=*/true);
  auto progress = [this, &throttle](double p) {
    if (throttle.allow()) emit_(progressEvent(contract::stage::kTranscode, p));
  };
  std::string outDir = (fs::path(job_dir_) / kOutFolder).string();
  auto result = transcode::Encode(ctx_, o_.Input, outDir, progress, eo);
  if (!result.ok()) {
    // On cancellation the key, the phase and the out folder are kept so a restart can resume.
    if (!ctx_->done()) {
      // A later start encodes afresh with a new key.
      state_.KeyHex.clear();
      state_.Phase.clear();
      std::error_code ec;
      fs::remove_all(outDir, ec);
      // A download that arrived cut short is fetched again.
      if (result.error().is<transcode::IncompleteSource>() && !state_.SrcPath.empty()) {
        fs::remove(state_.SrcPath, ec);
        state_.SrcPath.clear();
      }
    }
    return result.error();
  }
  result_ = std::move(*result);
  nlohmann::json renditions = nlohmann::json::array();
  for (const auto& v : result_.Variants)
    renditions.push_back(v.Name + " " + std::to_string(v.Width) + "x" + std::to_string(v.Height));
  state_.Phase = contract::resume_phase::kEncoded;
  // Saved before registration, so a stop from here on skips the encode on restart.
  saveState();
  emit_(encodedEvent(renditions, result_.Files.size(), result_.StorageBytes, result_.Duration));
  return {};
}

Error JobRun::registerVideo() {
  emit_(stageEvent(contract::stage::kInit));
  int64_t size = fileSize(o_.Input);
  std::string fingerprint = fingerprintOrEmpty(o_.Input);

  if (new_key_ && !state_.VID.empty()) {
    // That registration belongs to the old key.
    abortVideo(client_, state_.VID);
    state_.VID.clear();
    confirmed_ = false;
  }
  if (!state_.VID.empty()) {
    // A registration confirmed before the duplicate check is not confirmed again.
    Error e = confirmed_ ? Error() : confirmVideo(ctx_, client_, state_.VID);
    if (!e) {
      vid_ = state_.VID;
      emit_(resumeEvent(contract::resume_phase::kUpload, vid_));
      // A resumed registration has no upload slots; the upload pass is skipped, and the completion
      // call's list of missing files drives the uploads.
      skip_first_pass_ = true;
    } else if (ctx_->done()) {
      return ctx_->err();
    } else if (!isRefusal(e)) {
      return e;
    }
  }
  if (vid_.empty()) {
    Registration r;
    r.Title = o_.Title;
    // For a download, base_name_ is the title, so the file name becomes the title plus the file's
    // extension.
    r.Filename = base_name_ + extensionOf(o_.Input);
    r.CategoryID = o_.CategoryID;
    r.SeriesTitle = o_.SeriesTitle;
    r.Season = o_.Season;
    r.Episode = o_.Episode;
    r.Watermark = watermark_.has_value();
    r.Profile = o_.Profile;
    r.Size = size;
    r.Duration = result_.Duration;
    r.Width = result_.Width;
    r.Height = result_.Height;
    for (const auto& f : result_.Files) r.Files.push_back(PackageFile{f.Path, f.Size});
    r.AdoptVID = o_.AdoptVID;
    r.Fingerprint = fingerprint;
    r.ClientID = o_.ClientID;
    r.ClientName = o_.ClientName;
    r.Force = o_.Force;
    auto reply = encoder::registerVideo(ctx_, client_, r);
    if (!reply.ok()) return reply.error();
    vid_ = reply->VID;
    slots_ = std::move(reply->Uploads);
    state_.VID = vid_;
    saveState();
  }
  emit_(registeredEvent(vid_));
  // From here on, a failure may abandon the registration in wayOut.
  abandon_action_ = true;
  return {};
}

Error JobRun::upload() {
  emit_(stageEvent(contract::stage::kUpload));
  std::map<std::string, int64_t> sizes;
  for (const auto& f : result_.Files) sizes[f.Path] = f.Size;
  // The uploader is built even when its first pass is skipped, because verify reuses it for
  // missing files.
  uploader_ = std::make_unique<uploader>(client_, vid_, result_.Dir, std::move(sizes), emit_,
                                         result_.StorageBytes, static_cast<int64_t>(result_.Files.size()));
  if (skip_first_pass_) return {};
  return uploader_->run(ctx_, slots_, o_.Workers);
}

Error JobRun::verify() {
  emit_(stageEvent(contract::stage::kVerify));
  Completion c;
  for (const auto& v : result_.Variants) c.Variants.push_back(json::toJson(v));
  c.KeyHex = result_.KeyHex;
  c.SegCount = result_.SegCount;
  c.StorageBytes = result_.StorageBytes;
  c.Thumbs = result_.Thumbs;
  c.StartTime = result_.StartTime;
  c.HDR = result_.HDR;
  std::map<std::string, int64_t> sizes;
  for (const auto& f : result_.Files) sizes[f.Path] = f.Size;

  // The completion call runs at most 4 times: after each of the first 3 failures that list missing
  // files, those files are uploaded; a 4th failure, or one without a list, is returned.
  for (int extraPasses = 0;; ++extraPasses) {
    auto reply = completeVideo(ctx_, client_, vid_, c);
    if (reply.ok()) {
      complete_title_ = reply->Title;
      return {};
    }
    const auto* api = reply.error().find<APIError>();
    if (!api || api->Missing.empty() || extraPasses >= kCompleteExtraPasses) return reply.error();
    const std::vector<std::string> missing = api->Missing;
    emit_(retryEvent(missing.size()));
    int64_t bytes = 0;
    // Paths that are not in the package add no bytes to the pass total.
    for (const auto& p : missing)
      if (auto it = sizes.find(p); it != sizes.end()) bytes += it->second;
    uploader_->startPass(bytes, static_cast<int64_t>(missing.size()));
    auto slots = signPaths(ctx_, client_, vid_, missing);
    if (!slots.ok()) return slots.error();
    if (Error e = uploader_->run(ctx_, *slots, o_.Workers)) return e;
  }
}

void JobRun::poster() {
  if (o_.Poster.empty()) return;
  emit_(stageEvent(contract::stage::kPoster));
  // A failed poster only warns, because the video is already complete.
  if (Error e = uploadPoster(ctx_, client_, vid_, o_.Poster)) {
    emit_(
        warnEvent("海报没有传上去：" + e.message() + "（视频已经正常入库，可以在后台影片详情里再上传海报）"));
    return;
  }
  emit_(posterEvent());
}

void JobRun::wayOut(const Error& outcome) {
  bool userCancelled = o_.UserCancelled && o_.UserCancelled->load();
  if (abandon_action_ && outcome) {
    // Only a user cancellation or the server's refusal of this job's own registration abandons the
    // VID; other failures keep it for a resume.
    if (userCancelled || isOwnRefusal(outcome)) {
      abortVideo(client_, vid_);
      state_.VID.clear();
      state_.KeyHex.clear();
      state_.Phase.clear();
      std::error_code ec;
      fs::remove_all(fs::path(job_dir_) / kOutFolder, ec);
    }
  }
  if (release_action_ && claim_) claim_->release();
  if (folder_action_) {
    // A failure that was not a user cancellation keeps the folder and its state for the next
    // start; a success or a user cancellation removes it while the lock is still held.
    if (outcome && !userCancelled) {
      saveState();
    } else {
      std::error_code ec;
      fs::remove_all(job_dir_, ec);
    }
  }
}

Result<transcode::Probe> JobRun::probeSource() {
  // A future can be read only once and is invalid afterwards, so a second call probes again.
  if (probe_ahead_.valid()) return probe_ahead_.get();
  return transcode::ProbeFile(ctx_, o_.FFprobe, o_.Input);
}

void JobRun::saveState() {
  state_.save(job_dir_);
}

}  // namespace tavo::encoder
