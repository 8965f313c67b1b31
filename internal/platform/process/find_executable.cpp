/*
 * Looks a bare program name up in PATH, entry by entry, and returns the first regular file the
 * caller may execute.
 */
#include "internal/platform/process/find_executable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace tavo::process {
namespace {

// stat follows symlinks, so a link to an executable regular file counts.
bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string findExecutable(std::string_view name) {
  if (name.empty()) return {};
  // Any slash makes it a path, relative ones included, and it comes back unchecked.
  if (name.find('/') != std::string_view::npos) return std::string(name);
  const char* env = std::getenv("PATH");
  // execvp's fallback when PATH is unset.
  std::string_view path = env ? env : "/bin:/usr/bin";
  while (true) {
    const auto colon = path.find(':');
    const std::string_view dir = path.substr(0, colon);
    // Empty and relative entries are skipped: in "/usr/bin::." only /usr/bin is tried.
    if (!dir.empty() && dir.front() == '/') {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      if (isExecutableFile(candidate)) return candidate;
    }
    // The last entry has no colon after it, so it ends the search.
    if (colon == std::string_view::npos) return {};
    path.remove_prefix(colon + 1);
  }
}

}  // namespace tavo::process
