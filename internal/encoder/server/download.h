#pragma once

#include <cstdint>
#include <string>

#include "internal/encoder/server/client.h"

namespace tavo::encoder {

// GETs a server path into `dest` with the client's credentials; a status other than 200 gives
// "HTTP <status>", a transport failure comes back unchanged. A body longer than `maxBytes` stops
// the download with an http::HttpError of kind kTooLarge. Whatever fails after `dest` was opened
// removes it, so no partial file is left behind.
Error download(const Context::Ptr& ctx, const Client& client, const std::string& path,
               const std::string& dest, std::int64_t maxBytes);

}  // namespace tavo::encoder
