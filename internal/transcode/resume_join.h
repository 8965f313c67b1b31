#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/platform/base/error.h"
#include "internal/transcode/output.h"

namespace tavo::transcode {

// Where a continued run must start each output's time line so that its first new segment
// follows the kept ones without a jump: the first video time stamp, in seconds, of the segment
// at position `keep` in the output's playlist, the one the continued run makes anew. Nothing
// when a segment is missing or unreadable.
std::optional<std::vector<double>> joinStarts(const std::string& outDir, const std::vector<Output>& plan,
                                              std::string_view key, int64_t keep);

// A continued ffmpeg run writes its segments with counters that start again and marks the join
// with a discontinuity, which players and ffmpeg's own reader treat as a broken stream. With the
// time line already continued (`joinStarts`), this renumbers the packets after each join so the
// counters run on, re-encrypting each segment with its own IV, and leaves one unbroken playlist
// from sequence 0.
Error joinRuns(const std::string& outDir, const std::vector<Output>& plan, std::string_view key);

}  // namespace tavo::transcode
