#pragma once

#include <string>

namespace tavo::cmd {

// The default path of an outside tool: next to our own executable, then the usual install
// folders, then the search path; the bare name when none has it.
std::string defaultBin(const std::string& name);

// A tool path from the command line: a bare name is resolved through the search path
// (so nothing of that name in the working folder is run); other values stay as given.
std::string resolveTool(const std::string& value);

}  // namespace tavo::cmd
