#include "internal/transcode/output_names.h"

#include <set>

#include "internal/platform/base/ascii.h"

namespace tavo::transcode {

Error checkOutputNames(const std::vector<Output>& plan) {
  std::set<std::string> seen{"thumbs"};
  for (const auto& o : plan) {
    if (!seen.insert(toLowerAscii(o.Name)).second) return Error("转码输出名重复: " + o.Name);
    // The name is part of ffmpeg's output patterns, where "%" is a template.
    if (o.Name.find('%') != std::string::npos) return Error("转码输出名不能含有 %: " + o.Name);
  }
  return {};
}

}  // namespace tavo::transcode
