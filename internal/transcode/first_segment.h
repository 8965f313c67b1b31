#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/platform/base/context.h"
#include "internal/transcode/segment_cipher.h"

namespace tavo::transcode {

// A TS rendition's first segment as its playlist lists it, down to the file's size and time:
// what was learnt of it while the encode ran is reused only for the very same file.
struct FirstSegment {
  std::string Path;
  IV Iv{};
  int64_t Size = 0;
  int64_t ModifiedNs = 0;

  bool operator==(const FirstSegment&) const = default;
};

// The first segment `playlist` lists, as it lies in `folder` now; nullopt when none is listed
// or its file cannot be read.
std::optional<FirstSegment> firstSegmentOf(const std::string& folder, std::string_view playlist);

// What the package description takes from a TS rendition's first segment.
struct SegmentFacts {
  std::string Codecs;     // empty when the segment cannot be decrypted or told
  double StartTime = -1;  // -1 when unknown
};

// Decrypts the segment beside itself, probes the clear copy's codec and start time at once and
// deletes the copy.
SegmentFacts describeSegment(const Context::Ptr& ctx, const std::string& ffprobe, const FirstSegment& segment,
                             std::string_view key, bool audio);

}  // namespace tavo::transcode
