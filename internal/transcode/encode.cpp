/*
 * Runs one encode from start to finish. It checks and probes the source and refuses an MPEG-TS
 * file cut inside a video packet. It then picks or restores the content key, plans the renditions
 * and runs the HLS encode, while the cover is taken in parallel and EarlyFacts describes first
 * segments as they appear. Finally it walks the package to fill the EncodeResult. A non-empty
 * KeyHex makes the run a resume: the folder is kept, PrepareResume keeps the segments already
 * written, and the runs are joined afterwards. Encode wraps all this and reports kDiskFull when a
 * failure coincides with a nearly full output folder.
 */
#include "internal/transcode/encode.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>

#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/file_io.h"
#include "internal/transcode/content_key.h"
#include "internal/transcode/cut_stream.h"
#include "internal/transcode/early_facts.h"
#include "internal/transcode/output_names.h"
#include "internal/transcode/package_walk.h"
#include "internal/transcode/plan.h"
#include "internal/transcode/probe.h"
#include "internal/transcode/resume.h"
#include "internal/transcode/resume_join.h"
#include "internal/transcode/stills.h"
#include "internal/transcode/whole_source.h"

namespace tavo::transcode {
namespace {

// The moment of the cover comes from the picture's own length: a sound may outlast it.
double videoSeconds(const Probe& p) {
  // The video stream's own duration is preferred; the container duration is used when that is zero
  // or negative.
  return p.VideoDuration > 0 ? p.VideoDuration : p.Duration;
}

bool nonEmptyFile(const std::string& path) {
  struct stat st {};
  // A missing path, a folder or a zero-byte file all count as no cover, so the cover is taken
  // again.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Below this the package's folder counts as full.
constexpr uint64_t kLowRoom = 1 << 20;

// A full disk shows in ffmpeg's last words, or only as renditions that stopped half-way (ffmpeg's
// muxer may even end well): judged by the room left where the package goes.
bool outOfRoom(const std::string& dir, const Error& failure) {
  if (failure.message().find("No space left on device") != std::string::npos) return true;
  struct statvfs fs {};
  // f_bavail times f_frsize is the room left for unprivileged writers; anything below 1 MiB counts
  // as full. A failing statvfs counts as not full.
  return ::statvfs(dir.c_str(), &fs) == 0 && static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < kLowRoom;
}

Result<EncodeResult> encodeInto(const Context::Ptr& ctx, const std::string& source, const std::string& outDir,
                                const Progress& progress, const EncodeOptions& options) {
  // Whether this is a resume is decided by KeyHex alone.
  const bool resume = !options.KeyHex.empty();
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return errnoError(errno, "源文件不存在:", source);
  if (!resume) {
    std::error_code ec;
    // A fresh run wipes earlier output. Errors are ignored here because makeFolder reports any
    // real problem next.
    std::filesystem::remove_all(outDir, ec);
  }
  if (Error err = makeFolder(outDir)) return err;

  const config::Transcode& base = options.Transcode;
  Result<Probe> probe =
      options.SourceProbe ? Result<Probe>(*options.SourceProbe) : ProbeFile(ctx, base.FFprobe, source);
  if (!probe) return probe.error();
  // ffmpeg reads a cut-off last picture as it is, and only some decoders complain of it.
  if (probe->Format.find("mpegts") != std::string::npos && endsInsideVideoPacket(source))
    return cutPictureRefusal();

  ContentKey key;
  if (resume) {
    auto bytes = hexDecode(options.KeyHex);
    // The key must decode to exactly 16 bytes, that is 32 hex characters.
    if (!bytes || bytes->size() != 16) return Error(kBadResumeKey);
    key = {*bytes, options.KeyHex};
  } else {
    auto fresh = NewKey();
    if (!fresh) return fresh.error();
    key = *fresh;
    // OnKey fires before any encoding, so the caller can store the key for a later resume.
    if (options.OnKey) options.OnKey(key.Hex);
  }

  const config::Transcode settings = options.Profile.Apply(base);
  const bool watermark = options.Watermark.has_value();
  const auto plan = options.Profile.Mode == "original" ? PlanOriginal(*probe, watermark)
                                                       : Plan(*probe, watermark, settings);
  if (Error err = checkOutputNames(plan)) return err;
  const auto thumbs = settings.Thumbs ? PlanThumbs(*probe) : std::nullopt;

  // The cover reads only the source: taken beside the encode rather than after it.
  const std::string cover = outDir + "/cover.jpg";
  // The lambda captures locals by reference. Any early return below still waits for the cover,
  // because a future from std::async blocks in its destructor.
  std::future<Error> coverTaken;
  if (!nonEmptyFile(cover))
    coverTaken = std::async(std::launch::async, [&] {
      return Cover(ctx, source, cover, videoSeconds(*probe), settings, *probe);
    });

  // A resume with SkipEncode encodes nothing and only walks the outputs already there.
  const bool encoding = !(resume && options.SkipEncode);
  std::optional<EarlyFacts> early;
  if (encoding) {
    int64_t kept = 0;
    std::vector<double> starts;
    if (resume) {
      kept = PrepareResume(outDir, plan, key.Bytes, &starts);
      if (options.OnResume) options.OnResume(kept);
    }
    // EarlyFacts is created after PrepareResume, so its first scan sees the playlists that were
    // kept.
    early.emplace(ctx, settings.FFprobe, outDir, key.Bytes, probe->HasAudio, plan);
    if (Error err = HLSMulti(ctx, source, outDir, *probe, key.Bytes, plan, options.Watermark, thumbs,
                             progress, settings, kept, starts))
      return err;
    // Only a resume that kept segments joins its runs and takes the sprite sheets in a separate
    // pass.
    if (kept > 0)
      if (Error err = joinRuns(outDir, plan, key.Bytes)) return err;
    if (kept > 0 && thumbs)
      if (Error err = ThumbsOnly(ctx, source, outDir, *probe, *thumbs, settings)) return err;
  }
  // finish() comes before the walk, so every description that was started has a result that take()
  // can hand out.
  if (early) early->finish();
  if (coverTaken.valid()) (void)coverTaken.get();  // a missing cover only goes unsent

  EncodeResult result;
  result.Dir = outDir;
  result.KeyHex = key.Hex;
  result.HDR = probe->HDR;
  result.Width = probe->displayWidth();
  result.Height = probe->displayHeight();
  // early is passed as a pointer, null when nothing was encoded.
  PackageWalk walk{ctx,      settings.FFprobe,          outDir,         key.Bytes, probe->HasAudio,
                   encoding, early ? &*early : nullptr, settings.FFmpeg};
  double held = 0;
  if (Error err = walk.renditions(plan, result, &held)) return err;
  // Fails when the package holds less than the source promised; Duration is then capped at what
  // was promised.
  if (Error err = checkReadWhole(promisedSeconds(*probe), held)) return err;
  result.Duration = registeredSeconds(promisedSeconds(*probe), held);
  walk.sheets(thumbs, result);
  walk.cover(result);
  return result;
}

}  // namespace

Result<EncodeResult> Encode(const Context::Ptr& ctx, const std::string& source, const std::string& outDir,
                            const Progress& progress, const EncodeOptions& options) {
  auto result = encodeInto(ctx, source, outDir, progress, options);
  // A cancelled context is never relabelled as a full disk, even when room is low.
  if (!result.ok() && !(ctx && ctx->done()) && outOfRoom(outDir, result.error()))
    return Error::causedBy(kDiskFull, result.error());
  return result;
}

}  // namespace tavo::transcode
