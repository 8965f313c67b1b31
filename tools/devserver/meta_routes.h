#pragma once

#include <optional>
#include <string>

#include <httplib.h>

#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

// The film-library API the collector posts to (/api/meta/has, /api/meta/ingest, /api/meta/person; permission
// "meta.manage"), and its control listing under /dev/meta.
void installMetaRoutes(httplib::Server& server, DevState& state);

// Standard Base64 (no line breaks) to bytes; none when the text is not valid Base64.
std::optional<std::string> decodeBase64(const std::string& text);

}  // namespace tavo::devserver
