#pragma once

#include <string>
#include <vector>

namespace tavo::process {

// The environment for an outside program: ours without TAVO_SESSION and TAVO_API_KEY (and
// without every variable whose name ends in "_proxy", in any case, when `withoutProxies`), with
// the "NAME=value" entries of `extra` added or replacing ours.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra, bool withoutProxies = false);

}  // namespace tavo::process
