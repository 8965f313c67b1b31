#pragma once

#include <string>
#include <vector>

namespace tavo::process {

// Names of our variables that no outside program gets (the login token, the API key). The
// program hands them over once at start: only it knows which of its variables are secrets.
void withholdFromChildren(std::vector<std::string> names);

// The environment for an outside program: ours without the withheld variables (and without
// every variable whose name ends in "_proxy", in any case, when `withoutProxies`), with the
// "NAME=value" entries of `extra` added or replacing ours.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra, bool withoutProxies = false);

}  // namespace tavo::process
