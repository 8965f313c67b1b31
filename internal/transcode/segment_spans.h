#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::transcode {

// The muxer writes each segment's EXTINF from its packets' nominal lengths, which a copied stream
// with reordered frames or one of several rates leaves far off (a single segment of 6 s listed
// as 0.3 s), and players and seek bars trust them: the package lists what its time stamps say.

// Where each segment of a TS rendition starts on its time line, in seconds: its first picture's
// time stamp, read from the segment's head alone. Nothing for a segment that cannot be read.
std::vector<std::optional<double>> segmentStarts(const std::string& folder, std::string_view playlist,
                                                 std::string_view key);

// `playlist` with each segment's EXTINF its span: from its start to the next segment's, the first
// from `start` (where the rendition begins; below 0 when unknown: its picture's start) and the
// last up to `end` (below 0 when unknown). A span that cannot be told keeps the muxer's figure;
// the target duration grows to hold the longest.
std::string withMeasuredSpans(std::string_view playlist, const std::vector<std::optional<double>>& starts,
                              double start, double end);

}  // namespace tavo::transcode
