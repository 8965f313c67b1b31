/*
 * Turns a finished output folder into the encode result. renditions runs one rendition walk per
 * planned output on its own thread, each filling a private Part, then merges the parts in plan
 * order. rendition reads the playlist, checks segment names, rewrites the playlist, measures rates
 * and records files through list. sheets and cover add the sprite sheets and cover image.
 */
#include "internal/transcode/package_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>

#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/json/record_writer.h"
#include "internal/transcode/first_segment.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/segment_cipher.h"
#include "internal/transcode/segment_end.h"
#include "internal/transcode/segment_spans.h"
#include "internal/transcode/stream_info.h"
#include "internal/transcode/whole_source.h"

namespace tavo::transcode {
// Records the file, as a path relative to outDir, with its size; when stat fails nothing is
// recorded and the errno error is returned. size may be null.
Error PackageWalk::list(const std::string& relative, EncodeResult& result, int64_t* size) const {
  struct stat st {};
  if (::stat((outDir + "/" + relative).c_str(), &st) != 0)
    return errnoError(errno, "读取文件大小失败", relative);
  result.Files.push_back({relative, static_cast<int64_t>(st.st_size)});
  if (size) *size = st.st_size;
  return {};
}

Error PackageWalk::rendition(const Output& o, Part& part) const {
  EncodeResult& result = part.result;
  const std::string folder = outDir + "/" + o.Name;
  auto playlist = readFile(folder + "/index.m3u8");
  if (!playlist) return playlist.error();
  const auto names = Segments(*playlist);
  if (names.empty()) return Error(o.Name + " 没有生成分片");
  const bool hevc = o.Codec == "hevc";
  // A slash or backslash is refused so later paths stay inside the folder, and the suffix must
  // match the codec: "0001.m4s" in a TS rendition fails.
  for (const auto& n : names)
    if (n.find_first_of("/\\") != std::string::npos || !n.ends_with(hevc ? ".m4s" : ".ts"))
      return Error("异常分片名: " + n);

  app::Variant v;
  v.Name = o.Name;
  v.Codec = o.Codec;
  v.Width = o.Width;
  v.Height = o.Height;
  v.Copy = o.Copy;
  v.M3U8 = *playlist;
  if (hevc) {
    v.Codecs = CodecString(ctx, ffprobe, folder + "/init.mp4", audio);
    // Measured after encryption: padding makes every segment larger, and the server counts
    // the bytes it receives.
    auto keyed = encrypt ? EncryptFMP4(folder, key) : withKeyLine(*playlist);
    if (!keyed) return keyed.error();
    v.M3U8 = *keyed;
  } else {
    double start = -1;
    if (auto first = firstSegmentOf(folder, *playlist)) {
      // Facts gathered while the encode ran are used when present, otherwise the segment is probed
      // now; the part's StartTime is -1 on entry, so it takes this segment's start.
      std::optional<SegmentFacts> facts = early ? early->take(o.Name, *first) : std::nullopt;
      if (!facts) facts = describeSegment(ctx, ffprobe, *first, key, audio);
      v.Codecs = facts->Codecs;
      start = facts->StartTime;
      if (result.StartTime < 0) result.StartTime = facts->StartTime;
    }
    // Only a copy can keep a picture that the source cut short: an encode decodes past it.
    auto starts = std::async(std::launch::async, [&] { return segmentStarts(folder, *playlist, key); });
    // Segment starts are read on another thread meanwhile, and starts.get() joins it; a span needs
    // both ends, e.g. start 1.4 and end 121.5 give 120.1.
    const SegmentEnd end = describeEnd(ctx, ffmpeg, ffprobe, folder, *playlist, key, o.Copy);
    if (start >= 0 && end.End > start) part.span = end.End - start;
    part.cutPicture = end.CutPicture;
    v.M3U8 = withMeasuredSpans(*playlist, starts.get(), start, end.End);
  }
  const Rates rates = Bandwidth(folder, v.M3U8);
  v.Bandwidth = rates.Peak;
  v.AvgBandwidth = rates.Average;
  // Bytes of the listed segments found on disk; the HEVC init segment is not in that list, so it
  // is added below.
  v.Size = rates.Bytes;
  if (hevc) {
    int64_t init = 0;
    if (Error err = list(o.Name + "/init.mp4", result, &init)) return err;
    v.Size += init;
  }
  for (const auto& n : names)
    if (Error err = list(o.Name + "/" + n, result, nullptr)) return err;
  result.StorageBytes += v.Size;
  result.SegCount = std::max<int64_t>(result.SegCount, static_cast<int64_t>(names.size()));
  result.Variants.push_back(std::move(v));
  return {};
}

Error PackageWalk::renditions(const std::vector<Output>& plan, EncodeResult& result, double* held) const {
  // Each rendition's decrypt and probes wait on ffprobe alone: all of them run at once, and the
  // parts are joined in plan order so the result is the same as one after another.
  std::vector<Part> parts(plan.size());
  std::vector<std::future<Error>> walks;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    parts[i].result.StartTime = -1;
    walks.push_back(
        std::async(std::launch::async, [this, &plan, &parts, i] { return rendition(plan[i], parts[i]); }));
  }
  // Every walk is awaited before any error is returned, since the threads hold references to plan
  // and parts.
  std::vector<Error> errors;
  for (auto& w : walks) errors.push_back(w.get());
  double shortest = -1;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    // Checked in plan order: the first failing rendition in the plan is reported, and a cut
    // picture in an earlier part wins over an error in a later one.
    if (errors[i]) return errors[i];
    if (parts[i].cutPicture) return cutPictureRefusal();
    // The shortest measured span: spans 120.4 and 120.1 give 120.1.
    if (parts[i].span >= 0) shortest = shortest < 0 ? parts[i].span : std::min(shortest, parts[i].span);
    EncodeResult& part = parts[i].result;
    result.Files.insert(result.Files.end(), part.Files.begin(), part.Files.end());
    result.StorageBytes += part.StorageBytes;
    result.SegCount = std::max(result.SegCount, part.SegCount);
    if (result.StartTime < 0) result.StartTime = part.StartTime;
    for (auto& v : part.Variants) result.Variants.push_back(std::move(v));
  }
  if (held) *held = shortest >= 0 ? shortest : heldSeconds(result.Variants);
  return {};
}

void PackageWalk::sheets(std::optional<Thumbs> thumbs, EncodeResult& result) const {
  if (!thumbs) return;
  std::vector<std::string> names;
  std::error_code ec;
  // A missing thumbs folder sets ec instead of throwing and leaves names empty.
  for (const auto& e : std::filesystem::directory_iterator(outDir + "/thumbs", ec))
    if (e.path().extension() == ".jpg") names.push_back(e.path().filename().string());
  if (names.empty()) return;
  std::sort(names.begin(), names.end());
  thumbs->Sprites = static_cast<int64_t>(names.size());
  for (const auto& n : names) {
    int64_t size = 0;
    // A sheet that cannot be stat'ed is skipped without failing the walk.
    if (list("thumbs/" + n, result, &size).ok()) result.StorageBytes += size;
  }
  // thumbs is a copy, so the counted Sprites reach the caller only in this text, kept only when
  // encoding succeeds.
  auto text = json::encodeRecord(*thumbs);
  if (text) result.Thumbs = *text;
}

void PackageWalk::cover(EncodeResult& result) const {
  int64_t size = 0;
  // A missing cover adds nothing and is not an error.
  if (list("cover.jpg", result, &size).ok()) result.StorageBytes += size;
}

}  // namespace tavo::transcode
