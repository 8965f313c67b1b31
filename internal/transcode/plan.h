#pragma once

#include <string>
#include <vector>

#include "internal/config/transcode.h"
#include "internal/transcode/output.h"
#include "internal/transcode/probe.h"

namespace tavo::transcode {

// The renditions to make of a source under the settings (after the profile); the first is the top.
std::vector<Output> Plan(const Probe& probe, bool watermark, const config::Transcode& settings);

// One recompressed output at the source size plus the smaller ladder outputs.
std::vector<Output> PlanCompress(const Probe& probe, bool watermark, const config::Transcode& settings,
                                 const std::string& level);

// The source kept as it is: one copied or one high-quality output.
std::vector<Output> PlanOriginal(const Probe& probe, bool watermark);

}  // namespace tavo::transcode
