#pragma once

#include <string>
#include <string_view>

namespace tavo::process {

// Resolves a bare program name through PATH to an absolute path of an executable file; a name
// with a slash comes back as it is. Empty when nothing is found. Relative PATH entries (".",
// empty ones) are skipped so that the current folder never supplies a program.
std::string findExecutable(std::string_view name);

}  // namespace tavo::process
