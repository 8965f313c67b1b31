#pragma once

#include <httplib.h>

#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

// The storage listener: uploads to pre-signed addresses /u/<vid>/<path>?expires&gen&sig.
void installStorageRoutes(httplib::Server& server, DevState& state);
// Uploads to server paths /api/local/<vid>/upload/<path>, sent with the encoder's credentials.
void installServerUploadRoutes(httplib::Server& server, DevState& state);

}  // namespace tavo::devserver
