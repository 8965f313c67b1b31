/*
 * Stitches a continued run's segments onto the kept ones. joinStarts decrypts, for each output,
 * the first segment the continued run rewrites and reads its first picture time. joinRuns then
 * handles each output: it finds the first segment marked with a discontinuity and seeds the packet
 * counters from the segment before it. It renumbers and re-encrypts every later segment in place,
 * and last rewrites the playlist without discontinuities.
 */
#include "internal/transcode/resume_join.h"

#include <cerrno>
#include <cstdio>

#include "internal/platform/base/errno_error.h"
#include "internal/platform/base/file_io.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/segment_cipher.h"
#include "internal/transcode/ts_packets.h"

namespace tavo::transcode {
namespace {

// Segments are decrypted with the IV from their key line; one without an IV is refused.
Result<std::string> clearSegment(const std::string& folder, const SegmentLine& s, std::string_view key) {
  if (!s.IV) return Error(s.Name + " 的密钥行没有 IV");
  auto data = readFile(folder + "/" + s.Name);
  if (!data) return data.error();
  return decryptWithIV(*data, key, *s.IV);
}

// Replaces a file in one step, so an interruption leaves either the old or the new content.
Error replaceFile(const std::string& path, std::string_view data) {
  // The temporary file sits beside the target, so the rename stays in one directory.
  const std::string part = path + ".part";
  if (Error err = writeFile(part, data, 0644)) return err;
  if (std::rename(part.c_str(), path.c_str()) != 0) return errnoError(errno, "改名失败", path);
  return {};
}

// The playlist without discontinuity tags, numbered from 0.
std::string unbroken(std::string_view playlist) {
  std::string out;
  for (auto line : playlistLines(playlist)) {
    if (line == "#EXT-X-DISCONTINUITY") continue;
    if (line.starts_with("#EXT-X-MEDIA-SEQUENCE:")) line = "#EXT-X-MEDIA-SEQUENCE:0";
    out.append(line);
    out += '\n';
  }
  while (out.size() > 1 && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

Error joinOne(const std::string& folder, std::string_view key) {
  auto playlist = readFile(folder + "/index.m3u8");
  if (!playlist) return playlist.error();
  const auto segments = segmentLines(*playlist);
  std::size_t first = 0;
  while (first < segments.size() && !segments[first].Discontinuity) ++first;
  // No discontinuity means no join to repair, and this is not an error.
  if (first == segments.size()) return {};
  Counters counters;
  // When the join is the playlist's first segment, the counters start from their defaults.
  if (first > 0) {
    auto before = clearSegment(folder, segments[first - 1], key);
    if (!before) return before.error();
    (void)counterBreaks(*before, counters);
  }
  for (std::size_t i = first; i < segments.size(); ++i) {
    auto clear = clearSegment(folder, segments[i], key);
    if (!clear) return clear.error();
    continueCounters(*clear, counters);
    // Each segment keeps the IV it was read with; clearSegment has already checked that it exists.
    auto sealed = encryptSegment(*clear, key, *segments[i].IV);
    if (!sealed) return sealed.error();
    if (Error err = replaceFile(folder + "/" + segments[i].Name, *sealed)) return err;
  }
  // The playlist last: until it is rewritten, a later start joins these segments again.
  return replaceFile(folder + "/index.m3u8", unbroken(*playlist));
}

}  // namespace

std::optional<std::vector<double>> joinStarts(const std::string& outDir, const std::vector<Output>& plan,
                                              std::string_view key, int64_t keep) {
  std::vector<double> starts;
  for (const auto& o : plan) {
    const std::string folder = outDir + "/" + o.Name;
    auto playlist = readFile(folder + "/index.m3u8");
    if (!playlist) return std::nullopt;
    const auto segments = segmentLines(*playlist);
    // keep must index a listed segment, which holds only before PrepareResume cuts the playlist.
    if (keep < 0 || static_cast<std::size_t>(keep) >= segments.size()) return std::nullopt;
    auto clear = clearSegment(folder, segments[static_cast<std::size_t>(keep)], key);
    if (!clear) return std::nullopt;
    const std::optional<double> start = firstPictureSeconds(*clear);
    if (!start) return std::nullopt;
    starts.push_back(*start);
  }
  return starts;
}

Error joinRuns(const std::string& outDir, const std::vector<Output>& plan, std::string_view key) {
  for (const auto& o : plan)
    if (Error err = joinOne(outDir + "/" + o.Name, key); err)
      return Error::wrap(o.Name + " 续转的分片接不上: ", err);
  return {};
}

}  // namespace tavo::transcode
