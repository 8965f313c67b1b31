#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/transcode/output.h"

namespace tavo::transcode {

// Decides how much of an interrupted run can be kept: the number of segments kept in every
// rendition, their playlists cut to match; 0 after removing every output to start again.
// Given the content key and `starts`, it also finds where each output's continued time line
// begins (`joinStarts`) and starts again when that cannot be read.
int64_t PrepareResume(const std::string& outDir, const std::vector<Output>& plan, std::string_view key = {},
                      std::vector<double>* starts = nullptr);

// Removes every output's folder and the sprite folder.
void wipeOuts(const std::string& outDir, const std::vector<Output>& plan);

}  // namespace tavo::transcode
