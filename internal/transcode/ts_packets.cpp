/*
 * Reads and rewrites 188-byte MPEG-TS packets held in memory. walk steps over them, skipping null
 * packets and stopping at the first lost sync byte, and header decodes each packet's PID, start
 * flag and payload offset. pesStarts takes the PES time stamps from payload-unit starts.
 * continueCounters and counterBreaks carry a per-PID continuity counter map from one piece of
 * stream to the next.
 */
#include "internal/transcode/ts_packets.h"

#include <functional>

namespace tavo::transcode {
namespace {

constexpr std::size_t kPacket = 188;
constexpr int kNullPid = 0x1FFF;

// One packet's header fields; `payload` is where its payload starts (past any adaptation field).
struct Header {
  int pid = 0;
  bool start = false;
  bool hasPayload = false;
  std::size_t payload = kPacket;
};

Header header(const unsigned char* p) {
  Header h;
  // The PID is the low 5 bits of byte 1 and all of byte 2: bytes 0x41 0x00 give PID 0x100.
  h.pid = ((p[1] & 0x1F) << 8) | p[2];
  h.start = (p[1] & 0x40) != 0;
  const int control = (p[3] >> 4) & 3;
  h.hasPayload = (control & 1) != 0;
  h.payload = 4;
  // When an adaptation field is present, byte 4 holds its length; that byte and the field are
  // skipped, so a length of 7 puts the payload at 12.
  if (control & 2) h.payload += 1 + std::size_t{p[4]};
  return h;
}

// Calls `each` with the offset of every packet up to the first that lost its sync byte.
void walk(std::string_view ts,
          const std::function<void(const unsigned char*, const Header&, std::size_t)>& each) {
  // A trailing partial packet is never visited.
  for (std::size_t at = 0; at + kPacket <= ts.size(); at += kPacket) {
    const auto* p = reinterpret_cast<const unsigned char*>(ts.data() + at);
    if (p[0] != 0x47) return;
    const Header h = header(p);
    if (h.pid != kNullPid) each(p, h, at);
  }
}

int64_t timeStamp(const unsigned char* b) {
  // The 33-bit stamp is spread over 5 bytes with marker bits between its parts; the masks and
  // shifts drop those markers.
  return (int64_t{b[0] & 0x0E} << 29) | (int64_t{b[1]} << 22) | (int64_t{b[2] & 0xFE} << 14) |
         (int64_t{b[3]} << 7) | (b[4] >> 1);
}

}  // namespace

std::vector<PESStart> pesStarts(std::string_view ts) {
  std::vector<PESStart> starts;
  walk(ts, [&](const unsigned char* p, const Header& h, std::size_t) {
    // A PES header carrying a PTS needs 14 bytes: 9 of fixed header and 5 of PTS.
    if (!h.start || !h.hasPayload || h.payload + 14 > kPacket) return;
    const unsigned char* pes = p + h.payload;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !(pes[7] & 0x80)) return;
    PESStart s;
    s.Pid = h.pid;
    s.StreamID = pes[3];
    s.PTS = timeStamp(pes + 9);
    // The DTS is read only when the flags mark one and its 5 bytes fit in this packet.
    s.DTS = (pes[7] & 0x40) && h.payload + 19 <= kPacket ? timeStamp(pes + 14) : s.PTS;
    starts.push_back(s);
  });
  return starts;
}

std::optional<double> firstPictureSeconds(std::string_view ts) {
  for (const auto& pes : pesStarts(ts))
    if (pes.video()) return static_cast<double>(pes.PTS) / kTicksPerSecond;
  return std::nullopt;
}

void continueCounters(std::string& ts, Counters& counters) {
  walk(ts, [&](const unsigned char* p, const Header& h, std::size_t at) {
    auto last = counters.find(h.pid);
    // A packet without payload repeats the counter; one with payload moves it on.
    const int cc = last == counters.end() ? (p[3] & 0x0F) : (last->second + (h.hasPayload ? 1 : 0)) & 0x0F;
    ts[at + 3] = static_cast<char>((p[3] & 0xF0) | cc);
    counters[h.pid] = cc;
  });
}

int counterBreaks(std::string_view ts, Counters& counters) {
  int breaks = 0;
  walk(ts, [&](const unsigned char* p, const Header& h, std::size_t) {
    const int cc = p[3] & 0x0F;
    auto last = counters.find(h.pid);
    // The first packet of a PID that is not in the map never counts as a break.
    if (last != counters.end() && cc != ((last->second + (h.hasPayload ? 1 : 0)) & 0x0F)) ++breaks;
    counters[h.pid] = cc;
  });
  return breaks;
}

}  // namespace tavo::transcode
