#pragma once

#include <string>

#include "internal/encoder/server/client.h"

namespace tavo::encoder {

// PUTs the poster image of a registered video (at most kMaxImageBytes, content type by sniffing,
// credentials, 120 s).
Error uploadPoster(const Context::Ptr& ctx, const Client& client, const std::string& vid,
                   const std::string& image);

}  // namespace tavo::encoder
