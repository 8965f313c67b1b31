#pragma once

#include <string>
#include <string_view>

namespace tavo::encoder {

// The best video address written in a page, resolved against the page's link: the first HLS
// playlist, else the first video file; empty when there is none.
std::string sniff(std::string_view page, const std::string& pageUrl);

}  // namespace tavo::encoder
