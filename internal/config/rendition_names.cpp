/*
 * Accepts a rendition list only when each name is one plain folder name and no two names, nor a
 * name and "thumbs", match after ASCII lower-casing.
 */
#include "internal/config/rendition_names.h"

#include <set>

#include "internal/platform/base/ascii.h"

namespace tavo::config {
namespace {

bool plainComponent(const std::string& name) {
  // "x..y" fails too, since any ".." is refused.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos || name == ".")
    return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

Error checkRenditionNames(const std::vector<Rendition>& renditions) {
  // With "thumbs" seeded, insert fails at once for "Thumbs", and for the second of "720p" and
  // "720P".
  std::set<std::string> seen = {"thumbs"};
  for (const auto& r : renditions) {
    if (!plainComponent(r.Name) || !seen.insert(toLowerAscii(r.Name)).second)
      return Error("服务器返回的转码设置不完整（清晰度名称不能用：\"" + r.Name + "\"）");
  }
  return {};
}

}  // namespace tavo::config
