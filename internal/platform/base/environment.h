#pragma once

#include <string>

namespace tavo {

// The value of an environment variable, or "" when it is not set: std::getenv's null pointer
// folded away, since every caller here treats an unset and an empty variable alike.
std::string env(const char* name);

// $TMPDIR, or /tmp when it is unset or empty: where this program's own temporary files go.
std::string tempFolder();

}  // namespace tavo
