/*
 * Recognises video files by extension: IsVideoFile takes the text from the last "." of the part
 * after the last "/", and isVideoExtension compares it, ASCII-lowercased, with a fixed list.
 */
#include "internal/app/video_file.h"

#include <array>
#include <string>

#include "internal/platform/base/ascii.h"

namespace tavo::app {
namespace {

constexpr std::array<std::string_view, 14> kVideoExtensions = {".mp4",  ".mkv", ".mov",  ".avi",  ".flv",
                                                               ".wmv",  ".ts",  ".m4v",  ".webm", ".mpg",
                                                               ".mpeg", ".3gp", ".rmvb", ".rm"};

}  // namespace

bool isVideoExtension(std::string_view extension) {
  const std::string lower = toLowerAscii(extension);
  for (std::string_view v : kVideoExtensions)
    if (lower == v) return true;
  return false;
}

bool IsVideoFile(std::string_view name) {
  // Only "/" splits, so "a.mp4/readme" is no video while "Clip.MP4" is.
  std::size_t slash = name.rfind('/');
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::size_t dot = base.rfind('.');
  return dot != std::string_view::npos && isVideoExtension(base.substr(dot));
}

}  // namespace tavo::app
