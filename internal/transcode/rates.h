#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "internal/transcode/output.h"
#include "internal/transcode/probe.h"

namespace tavo::transcode {

// kbit/s of a bitrate text ("2500k", "1.5m", "800000"); 0 when unreadable or empty.
int64_t rateK(std::string_view text);

// The AAC bitrate of an output: "96k" for a short side of 540 or less unless `audio` is
// already between 1 and 96 kbit/s.
std::string lowAudio(const Output& o, const std::string& audio);

// The bitrate scaled by `factor` ("2500k" × 0.6 = "1500k", "2M" → "1200k"); "2000k" for an empty text.
std::string scaleRate(const std::string& text, double factor);

// The bitrate doubled for a VBV buffer ("2500k" → "5000k", "1.5M" → "3M"); a text whose number
// cannot be read comes back unchanged.
std::string doubleRate(const std::string& text);

// Whether the source's bitrate fits `bitrate` (5 % tolerance); true when the bitrate is none.
bool withinCap(const Probe& probe, std::string_view bitrate);

}  // namespace tavo::transcode
