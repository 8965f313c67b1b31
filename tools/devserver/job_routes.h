#pragma once

#include <httplib.h>

#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

// The encoder's job endpoints: settings, watermark, link parsing, duplicate check, registration,
// signing, completion with verification, abort and poster.
void installJobRoutes(httplib::Server& server, DevState& state);

}  // namespace tavo::devserver
