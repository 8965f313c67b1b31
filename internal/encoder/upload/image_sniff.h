#pragma once

#include <string>
#include <string_view>

namespace tavo::encoder {

// The content type of image bytes by their signature (the image patterns of the MIME Sniffing
// Standard); "application/octet-stream" when none matches.
std::string sniffImageType(std::string_view bytes);

}  // namespace tavo::encoder
