#pragma once

#include <string>

#include "internal/encoder/server/client.h"

namespace tavo::encoder {

// GETs a server path into `dest` with the client's credentials; a status other than 200 gives
// "HTTP <status>", a transport failure comes back unchanged.
Error download(const Context::Ptr& ctx, const Client& client, const std::string& path,
               const std::string& dest);

}  // namespace tavo::encoder
