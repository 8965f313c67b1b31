#include "internal/transcode/cut_stream.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

#include "internal/transcode/ts_packets.h"

namespace tavo::transcode {
namespace {

constexpr std::size_t kTS = 188;
// Enough of the end to hold the start of the last picture's packet at any common size.
constexpr std::size_t kTail = 4 << 20;
// Packets in a row whose sync bytes place the packet grid.
constexpr std::size_t kSyncsToTrust = 16;

bool syncedFrom(std::string_view tail, std::size_t at, std::size_t unit) {
  const std::size_t sync = unit - kTS;  // an M2TS packet starts with a 4-byte time code
  const std::size_t whole = (tail.size() - at) / unit;
  if (whole < 2) return false;
  for (std::size_t k = whole - std::min(whole, kSyncsToTrust); k < whole; ++k)
    if (tail[at + k * unit + sync] != '\x47') return false;
  return true;
}

// Where the packet grid starts in `tail`: where the file's own grid falls when the file starts
// on a packet, else the first place the last packets' sync bytes agree on.
std::optional<std::size_t> gridOf(std::string_view tail, std::size_t tailOffset, std::size_t unit) {
  const std::size_t own = (unit - tailOffset % unit) % unit;
  if (syncedFrom(tail, own, unit)) return own;
  for (std::size_t at = 0; at < unit && at < tail.size(); ++at)
    if (syncedFrom(tail, at, unit)) return at;
  return std::nullopt;
}

}  // namespace

bool endsInsideVideoPacket(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const auto end = in.tellg();
  if (end <= 0) return false;
  const auto size = static_cast<std::size_t>(end);
  const std::size_t n = std::min(size, kTail);
  std::string tail(n, '\0');
  in.seekg(static_cast<std::streamoff>(size - n));
  if (!in.read(tail.data(), static_cast<std::streamsize>(n))) return false;
  for (const std::size_t unit : {kTS, kTS + 4}) {
    const auto at = gridOf(tail, size - n, unit);
    if (!at) continue;
    const std::size_t sync = unit - kTS;
    const std::size_t whole = (n - *at) / unit;
    const std::size_t last = *at + whole * unit;  // the cut packet, when there is one
    if (n - last < sync + 3 || tail[last + sync] != '\x47') return false;
    const int pid = ((static_cast<unsigned char>(tail[last + sync + 1]) & 0x1F) << 8) |
                    static_cast<unsigned char>(tail[last + sync + 2]);
    std::string packets;
    packets.reserve(whole * kTS);
    for (std::size_t k = 0; k < whole; ++k) packets.append(tail, *at + k * unit + sync, kTS);
    const auto starts = pesStarts(packets);
    return std::any_of(starts.begin(), starts.end(),
                       [pid](const PESStart& s) { return s.Pid == pid && s.video(); });
  }
  return false;
}

}  // namespace tavo::transcode
