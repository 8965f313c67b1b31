#include <algorithm>
#include <cctype>
#include <set>

#include "internal/transcode/plan.h"

namespace tavo::transcode {

Error CheckOutputNames(const std::vector<Output>& plan) {
  std::set<std::string> seen{"thumbs"};
  for (const auto& o : plan) {
    std::string folded = o.Name;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (!seen.insert(folded).second) return Error("转码输出名重复: " + o.Name);
    // The name is part of ffmpeg's output patterns, where "%" is a template.
    if (o.Name.find('%') != std::string::npos) return Error("转码输出名不能含有 %: " + o.Name);
  }
  return {};
}

}  // namespace tavo::transcode
