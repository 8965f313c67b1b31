#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::transcode {

// The segment names of a playlist, in order: its non-empty lines that are not tags.
std::vector<std::string> Segments(std::string_view playlist);

// Measured rates of one rendition.
struct Rates {
  int64_t Peak = 0;     // bit/s over the densest segment of at least one second
  int64_t Average = 0;  // bit/s over the whole rendition
  int64_t Bytes = 0;    // bytes of the segments found in the folder
};

// The rates of the segments that `playlist` lists, read from their files in `folder`.
Rates Bandwidth(const std::string& folder, std::string_view playlist);

// The duration of an "#EXTINF:6.006," line; 0 when unreadable.
double extinfSeconds(std::string_view line);

// Seconds of media the playlist lists so far (the sum of its EXTINF durations).
double playlistSeconds(std::string_view playlist);

// The explicit IV of the first key line, when it carries one.
std::optional<std::array<unsigned char, 16>> firstKeyIV(std::string_view playlist);

// One segment of a playlist with what the tags before it say about it.
struct SegmentLine {
  std::string Name;
  // The explicit IV of the key line in force, when it carries one.
  std::optional<std::array<unsigned char, 16>> IV;
  // An "#EXT-X-DISCONTINUITY" stands before it.
  bool Discontinuity = false;
};

std::vector<SegmentLine> segmentLines(std::string_view playlist);

// The playlist's lines (split at line breaks, trimmed).
std::vector<std::string_view> playlistLines(std::string_view playlist);

}  // namespace tavo::transcode
