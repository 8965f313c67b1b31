#pragma once

#include <httplib.h>

#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

// The control API under /dev/: request log, fault plan, session and slot expiry, storage
// switch, videos and the library of kept files.
void installControlRoutes(httplib::Server& server, DevState& state);

}  // namespace tavo::devserver
