/*
 * Finds outside tools. defaultBin tries the folder of the running executable, then fixed install
 * folders, and then falls back to resolveTool. resolveTool searches the path for bare names and
 * leaves anything containing a slash as given.
 */
#include "cmd/tavo-encoder/tool_lookup.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "internal/platform/process/find_executable.h"

namespace tavo::cmd {
namespace fs = std::filesystem;

std::string defaultBin(const std::string& name) {
  std::vector<fs::path> candidates;
  std::error_code ec;
  // On failure this candidate is simply left out.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) candidates.push_back(self.parent_path() / name);
  for (const char* dir : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin"})
    candidates.push_back(fs::path(dir) / name);
  for (const auto& c : candidates)
    if (fs::exists(fs::symlink_status(c, ec))) return c.string();
  return resolveTool(name);
}

std::string resolveTool(const std::string& value) {
  if (value.empty() || value.find('/') != std::string::npos) return value;
  std::string found = process::findExecutable(value);
  return found.empty() ? value : found;
}

}  // namespace tavo::cmd
