#pragma once

#include <string_view>

namespace tavo::app {

// The extension (from the last dot after the last "/"), in lower case, is one of the video
// extensions a watched folder lists.
bool IsVideoFile(std::string_view name);

// The same test on an extension with its dot (".mp4").
bool isVideoExtension(std::string_view extension);

}  // namespace tavo::app
