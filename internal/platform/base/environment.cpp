/*
 * Reads environment variables, folding unset to empty, and picks the temporary folder.
 */
#include "internal/platform/base/environment.h"

#include <cstdlib>

namespace tavo {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string tempFolder() {
  std::string tmp = env("TMPDIR");
  return tmp.empty() ? "/tmp" : tmp;
}

}  // namespace tavo
