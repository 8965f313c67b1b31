#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/platform/base/result.h"

namespace tavo::app {

// The http(s) links in pasted text, in order of first appearance, without repeats.
std::vector<std::string> ExtractURLs(std::string_view text);

// The one link a text holds, checked for what a download link may be; errors are ready to show.
Result<std::string> CleanTaskURL(std::string_view text);

}  // namespace tavo::app
