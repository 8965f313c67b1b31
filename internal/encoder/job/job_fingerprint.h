#pragma once

#include <string>
#include <string_view>

#include "internal/encoder/core/job_options.h"

namespace tavo::encoder {

// Names a job folder: 20 hex characters of a SHA-256 over the server, the input (a readable
// file by path, size and modification time; a link by its text), the title, the options as the
// command line gave them, the effective settings' JSON form and the program version.
std::string jobFingerprint(std::string_view settingsJSON, const JobOptions& options);

// The job folder's name for a fingerprint: "job-" followed by it.
std::string jobFolderName(const std::string& fingerprint);

}  // namespace tavo::encoder
