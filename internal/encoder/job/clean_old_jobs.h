#pragma once

#include <chrono>
#include <string>

namespace tavo::encoder {

// Removes job folders of the work folder untouched for longer than maxAge. Only folders named
// as this program names them ("job-" and 20 lower-case hex characters) are candidates, never
// `current` (a folder name or path), never a link, and never one whose lock another process
// holds. Failures are ignored.
void cleanOldJobs(const std::string& workDir, const std::string& current, std::chrono::seconds maxAge);

inline constexpr std::chrono::hours kJobMaxAge{40};

}  // namespace tavo::encoder
