#pragma once

namespace tavo::http {

// Initialises libcurl once for the process; main calls it before starting threads (tests too).
// Safe to call again; returns false when libcurl could not be initialised.
bool httpGlobalInit();

}  // namespace tavo::http
