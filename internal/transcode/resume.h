#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/transcode/output.h"

namespace tavo::transcode {

// Decides how much of an interrupted run can be kept: the number of segments kept in every
// rendition, their playlists cut to match; 0 after removing every output to start again.
int64_t PrepareResume(const std::string& outDir, const std::vector<Output>& plan);

// Removes every output's folder and the sprite folder.
void wipeOuts(const std::string& outDir, const std::vector<Output>& plan);

}  // namespace tavo::transcode
