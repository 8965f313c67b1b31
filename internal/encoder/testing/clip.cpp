/*
 * Builds media inputs for tests with the real ffmpeg: a short synthetic clip, a faststart copy of
 * it together with a copy truncated to half its bytes, and HLS playlists that point at a file
 * outside their folder in three ways. The clip and copy helpers report success as a bool and leave
 * the cause unreported.
 */
#include "internal/encoder/testing/clip.h"

#include <filesystem>

#include "internal/platform/process/run.h"
#include "internal/platform/process/testing/media_tools.h"

namespace tavo::test {

bool makeClip(const std::string& path, int seconds) {
  std::error_code ec;
  // The error code is ignored; if the folder is missing, ffmpeg fails and the function returns
  // false.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string d = std::to_string(seconds);
  process::Command c;
  c.program = kFFmpegPath;
  // A lavfi test pattern and a 440 Hz sine, each of d seconds; -shortest ends the output at the
  // shorter of the two streams.
  c.args = {"-v",
            "error",
            "-y",
            "-f",
            "lavfi",
            "-i",
            "testsrc2=size=320x180:rate=25:duration=" + d,
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:duration=" + d,
            "-c:v",
            "libx264",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "aac",
            "-shortest",
            path};
  auto r = process::run(Context::background(), c);
  return r.ok() && r->status.success();
}

bool makeCutCopies(const std::string& clip, const std::string& whole, const std::string& cut) {
  process::Command c;
  c.program = kFFmpegPath;
  // Remuxes without re-encoding, and +faststart moves the index to the front.
  c.args = {"-v", "error", "-y", "-i", clip, "-c", "copy", "-movflags", "+faststart", whole};
  auto r = process::run(Context::background(), c);
  if (!r.ok() || !r->status.success()) return false;
  std::error_code ec;
  std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing, ec);
  // Truncation runs only if the copy succeeded; for example, a 1,000,000-byte whole gives a
  // 500,000-byte cut.
  if (!ec) std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2, ec);
  return !ec;
}

std::vector<std::pair<std::string, std::string>> hostilePlaylists(const std::string& target,
                                                                  const std::string& from) {
  // Each playlist declares one 7-second segment; the file-link variant has no end tag.
  const std::string head = "#EXTM3U\n#EXT-X-TARGETDURATION:7\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:7.0,\n";
  // lexically_relative works on the path text only, without touching the disk.
  const std::string relative = std::filesystem::path(target).lexically_relative(from).string();
  return {{"file link", head + "file://" + target + "\n"},
          {"absolute path", head + target + "\n#EXT-X-ENDLIST\n"},
          {"relative path", head + relative + "\n#EXT-X-ENDLIST\n"}};
}

}  // namespace tavo::test
