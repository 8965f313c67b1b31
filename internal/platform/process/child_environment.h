#pragma once

#include <string>
#include <vector>

namespace tavo::process {

// The environment for an outside program: ours without TAVO_SESSION and TAVO_API_KEY, with the
// "NAME=value" entries of `extra` added or replacing ours.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra);

}  // namespace tavo::process
