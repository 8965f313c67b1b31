/*
 * Finds a rendition's first listed segment together with its size and nanosecond modification
 * time, so that comparing two lookups shows whether the file changed. It describes a segment by
 * decrypting a clear copy and probing codecs and start time in parallel.
 */
#include "internal/transcode/first_segment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "internal/transcode/playlist.h"
#include "internal/transcode/stream_info.h"

namespace tavo::transcode {

std::optional<FirstSegment> firstSegmentOf(const std::string& folder, std::string_view playlist) {
  const auto names = Segments(playlist);
  if (names.empty()) return std::nullopt;
  FirstSegment s;
  s.Path = folder + "/" + names.front();
  // The IV comes from the playlist's first key line when there is one, else it is the IV for
  // position 0.
  s.Iv = firstKeyIV(playlist).value_or(positionIV(0));
  struct stat st {};
  if (::stat(s.Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  s.Size = static_cast<int64_t>(st.st_size);
  // Size plus the mtime in nanoseconds is what lets operator== notice a rewrite of the same path.
  s.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return s;
}

SegmentFacts describeSegment(const Context::Ptr& ctx, const std::string& ffprobe, const FirstSegment& segment,
                             std::string_view key, bool audio) {
  auto clear = decryptTS(segment.Path, key, segment.Iv);
  // When decryption fails the defaults stand: empty codecs and a start time of -1.
  if (!clear) return {};
  // Two short ffprobe runs that wait on nothing but their own start-up.
  auto start = std::async(std::launch::async, [&] { return StartTime(ctx, ffprobe, *clear); });
  SegmentFacts facts;
  facts.Codecs = CodecString(ctx, ffprobe, *clear, audio);
  facts.StartTime = start.get();
  ::unlink(clear->c_str());
  return facts;
}

}  // namespace tavo::transcode
