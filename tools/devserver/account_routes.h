#pragma once

#include <httplib.h>

#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

// The desktop uploader's account endpoints: login (sets the cookie tavo_session), the account,
// the categories and logout.
void installAccountRoutes(httplib::Server& server, DevState& state);

}  // namespace tavo::devserver
