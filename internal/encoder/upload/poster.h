#pragma once

#include <string>

#include "internal/encoder/server/client.h"

namespace tavo::encoder {

inline constexpr std::int64_t kMaxPosterBytes = std::int64_t{10} << 20;

// PUTs the poster image of a registered video (content type by sniffing, credentials, 120 s).
Error uploadPoster(const Context::Ptr& ctx, const Client& client, const std::string& vid,
                   const std::string& image);

}  // namespace tavo::encoder
