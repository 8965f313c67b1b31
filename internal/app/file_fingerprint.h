#pragma once

#include <string>

#include "internal/platform/base/result.h"

namespace tavo::app {

// 32 hex characters identifying a file's content: SHA-256 over its size and either the whole
// file (up to 3 MiB) or three 1 MiB samples (start, middle, end).
Result<std::string> FileFingerprint(const std::string& path);

}  // namespace tavo::app
