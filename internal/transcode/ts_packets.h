#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::transcode {

// The start of one PES packet in a clear MPEG-TS stream; times in 90 kHz ticks.
struct PESStart {
  int Pid = 0;
  int StreamID = 0;  // 0xE0 to 0xEF for video, 0xC0 to 0xDF for audio
  int64_t PTS = 0;
  int64_t DTS = 0;  // the PTS when the packet carries no DTS
  bool video() const { return StreamID >= 0xE0 && StreamID <= 0xEF; }
  bool audio() const { return StreamID >= 0xC0 && StreamID <= 0xDF; }
};

inline constexpr double kTicksPerSecond = 90000;

// Every PES start with a time stamp, in stream order.
std::vector<PESStart> pesStarts(std::string_view ts);

// The time stamp of the first picture in `ts`, in seconds; nullopt when no picture starts there.
std::optional<double> firstPictureSeconds(std::string_view ts);

// The continuity counter each PID carried last.
using Counters = std::map<int, int>;

// Renumbers the packets' continuity counters so each PID goes on from `counters` (a PID not in
// it keeps its own numbers), and leaves there the counters the stream ends with.
void continueCounters(std::string& ts, Counters& counters);

// How many packets break their PID's counter sequence, starting from `counters`, which ends
// up holding the stream's last counters.
int counterBreaks(std::string_view ts, Counters& counters);

}  // namespace tavo::transcode
