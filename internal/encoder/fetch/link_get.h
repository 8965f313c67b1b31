#pragma once

#include <string>
#include <string_view>

#include "internal/encoder/fetch/fetch_options.h"
#include "internal/encoder/fetch/link_client.h"

namespace tavo::encoder {

// One GET of a fetch: its User-Agent and Referer, the range when not empty, through the public
// link client for public-only fetches. The status is not checked here.
Result<LinkResponse> linkGet(const Context::Ptr& ctx, const FetchOptions& o, const std::string& url,
                             LinkRequest request, std::string_view range);

// Payload of an error a callback returns only to stop reading a reply early.
struct StopReading {};
Error stopReading();

}  // namespace tavo::encoder
