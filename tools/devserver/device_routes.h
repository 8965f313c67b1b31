#pragma once

#include <httplib.h>

#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

// The calls of remote transcoding devices under /api/device/.
void installDeviceRoutes(httplib::Server& server, DevState& state);
// Test switches under /dev/device/: queue tasks and preview requests, offer source files,
// disable the device, read what the devices reported.
void installDeviceControlRoutes(httplib::Server& server, DevState& state);

}  // namespace tavo::devserver
