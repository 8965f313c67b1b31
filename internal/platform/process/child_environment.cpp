#include "internal/platform/process/child_environment.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "internal/platform/base/ascii.h"

namespace tavo::process {
namespace {

// Secrets of our own server session: no outside program needs them.
constexpr std::array<std::string_view, 2> kSecrets = {"TAVO_SESSION", "TAVO_API_KEY"};

std::string_view nameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// http_proxy, HTTPS_PROXY, no_proxy, ALL_PROXY, ...: ffmpeg, curl and Python each honour a
// different set, so every name of that shape goes.
bool isProxyVariable(std::string_view name) {
  return name.size() > 6 && endsWithIgnoreAsciiCase(name, "_proxy");
}

}  // namespace

std::vector<std::string> childEnvironment(const std::vector<std::string>& extra, bool withoutProxies) {
  std::vector<std::string> env;
  for (char** p = environ; p && *p; ++p) {
    const std::string_view entry = *p;
    const std::string_view name = nameOf(entry);
    if (std::find(kSecrets.begin(), kSecrets.end(), name) != kSecrets.end()) continue;
    if (withoutProxies && isProxyVariable(name)) continue;
    const bool replaced =
        std::any_of(extra.begin(), extra.end(), [&](const std::string& e) { return nameOf(e) == name; });
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

}  // namespace tavo::process
