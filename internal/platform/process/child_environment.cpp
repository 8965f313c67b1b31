/*
 * Builds the environment for outside programs from our own environ: names handed to
 * withholdFromChildren are dropped, and so is every "_proxy" name on request. The extra entries
 * are then appended, replacing ours of the same name. A mutex guards the withheld list.
 */
#include "internal/platform/process/child_environment.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string_view>
#include <utility>

#include "internal/platform/base/ascii.h"

namespace tavo::process {
namespace {

std::mutex withheldLock;
std::vector<std::string>& withheldNames() {
  static std::vector<std::string> names;
  return names;
}

// An entry without '=' is its own name.
std::string_view nameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// http_proxy, HTTPS_PROXY, no_proxy, ALL_PROXY, ...: ffmpeg, curl and Python each honour a
// different set, so every name of that shape goes.
bool isProxyVariable(std::string_view name) {
  // Requiring more than six characters keeps a variable named just "_proxy".
  return name.size() > 6 && endsWithIgnoreAsciiCase(name, "_proxy");
}

}  // namespace

void withholdFromChildren(std::vector<std::string> names) {
  std::lock_guard lock(withheldLock);
  withheldNames() = std::move(names);
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& extra, bool withoutProxies) {
  std::vector<std::string> withheld;
  {
    std::lock_guard lock(withheldLock);
    // A copy taken under the lock, so environ is scanned without holding it.
    withheld = withheldNames();
  }
  std::vector<std::string> env;
  for (char** p = environ; p && *p; ++p) {
    const std::string_view entry = *p;
    const std::string_view name = nameOf(entry);
    if (std::find(withheld.begin(), withheld.end(), name) != withheld.end()) continue;
    if (withoutProxies && isProxyVariable(name)) continue;
    const bool replaced =
        std::any_of(extra.begin(), extra.end(), [&](const std::string& e) { return nameOf(e) == name; });
    // Dropped here because the extra entry of that name is appended below.
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

}  // namespace tavo::process
